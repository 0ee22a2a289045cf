#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

class QAudioInput;
class QIODevice;
class QTimer;

// Records a customer meeting, microphone and computer sound mixed, into WAV files with a log of
// its own under the recording root. On this system it never starts: start() refuses.
class MeetingAudioRecorder : public QObject
{
    Q_OBJECT
public:
    explicit MeetingAudioRecorder(QObject *parent = nullptr);
    ~MeetingAudioRecorder() override;

    bool start();
    // Ends a recording and closes the file; true when nothing was open.
    bool stopAndFinalize();
    bool isRecording() const { return recording; }

    static QString rootDir();
    // Where recordings and the log go; an empty root restores the built-in one.
    static void setRootDir(const QString &root);
    // The path of a new recording, its folder created; reports the order and service number used.
    static QString buildSavePath(QString *orderUsed, QString *servNumUsed);

    bool openWavFile(const QString &path);
    bool writeWavHeaderPlaceholder();
    bool rewriteWavHeader();
    bool appendPcm(const QByteArray &pcm);
    void mixAndWrite();
    void stopDevices();

    void writeLog(const QString &level, const QString &stage, const QString &message);
    void rotateLogIfNeeded();
    void cleanupOldLogs();
    QString contextFields() const;
    QString qtAudioErrorName(int error) const;
    qint64 freeDiskBytes(const QString &path) const;

    // The 44-byte header of a PCM file holding that many data bytes in the given format.
    static QByteArray wavHeader(const QAudioFormat &format, quint32 dataBytes);
    // Microphone data in another layout, made 44100 Hz 16-bit stereo; empty when it cannot be.
    static QByteArray toRecordingFormat(const QByteArray &pcm, int channels, int sampleSize, int sampleRate);
    // Sample by sample sums of the whole frames the two have in common.
    static QByteArray mixPcm(const QByteArray &first, const QByteArray &second);
    static qint16 clampToInt16(int sample);
    // Keeps the newest bytes of a buffer that has grown past the limit.
    static void keepNewest(QByteArray &buffer, int limit);

    static constexpr int MicBufferLimit = 882000; // five seconds
    static constexpr qint64 LogRotateBytes = 2097152;

public slots:
    void onLoopbackPcm(const QByteArray &pcm);
    void onLoopbackFailed(const QString &detail, int hr);
    void onLoopbackStarted(const QString &deviceId, int sampleRate, int channels, int bits);
    void onMicReadyRead();
    void onMicNotify();
    void onFlushTimer();

private:
    QString logFolder() const;
    QString fileErrorDetail() const;

    bool recording = false;
    bool micActive = false;
    bool loopbackActive = false;
    QString order;
    QString servNum;
    QString wavPath;
    QDateTime meetingStart;
    QAudioFormat format;
    QFile wavFile;
    quint32 dataBytes = 0;
    QDateTime lastFlushTime;
    QMutex lock;
    QByteArray micBuffer;
    QByteArray loopbackBuffer;
    QAudioInput *audioInput = nullptr;
    QIODevice *micDevice = nullptr;
    QTimer *flushTimer = nullptr;
};
