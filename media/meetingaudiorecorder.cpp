/*
 * Records 44100 Hz 16-bit stereo PCM into a WAV file. openWavFile writes a header with zero sizes,
 * appendPcm adds data and counts dataBytes, and rewriteWavHeader patches the two size fields, both
 * on the flush timer and finally in stopAndFinalize. Microphone bytes arrive in onMicReadyRead,
 * are converted by toRecordingFormat and buffered under the mutex. mixAndWrite then sums them with
 * the loopback buffer when both sources are active, or writes whichever one is active alone.
 * Events go to audio_record.log under the recording root, which is rotated by size and pruned
 * after seven days. start() here only logs and returns false.
 */
#include "media/meetingaudiorecorder.h"

#include "core/config.h"
#include "media/medialogging.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QtEndian>

#include <limits>

namespace
{
const QString BuiltInRoot = QStringLiteral("C:/Users/Public/Documents/studio_audio_record");
const QString TimeOfLog = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
// Bytes per frame of the recording format: two channels of two bytes each.
const int FrameBytes = 4;

QString &rootOverride()
{
    // A function-local static, shared by every recorder. Empty means rootDir falls back to
    // BuiltInRoot.
    static QString root;
    return root;
}

// The order number names a folder: it may not lead anywhere else.
QString folderNamePart(QString text)
{
    // Path separators, the drive colon, wildcards, quotes, angle brackets, the pipe and control
    // characters all become underscores. For example, "A/B:1" gives "A_B_1".
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : text) {
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return text;
}

void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The index counts 16-bit samples, not frames: index 3 reads bytes 6 and 7, the right channel of
// frame 1.
qint16 sampleAt(const QByteArray &pcm, int index)
{
    return qFromLittleEndian<qint16>(pcm.constData() + 2 * index);
}

void putSample(QByteArray &pcm, int index, qint16 value)
{
    qToLittleEndian(value, pcm.data() + 2 * index);
}
} // namespace

MeetingAudioRecorder::MeetingAudioRecorder(QObject *parent)
    : QObject(parent)
{
    // This layout is what FrameBytes, MicBufferLimit and toRecordingFormat's target assume. The
    // rate is 44100 × 2 × 2 = 176400 bytes per second.
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
}

MeetingAudioRecorder::~MeetingAudioRecorder()
{
    stopAndFinalize();
}

bool MeetingAudioRecorder::start()
{
    qCDebug(lcMedia).noquote() << "MeetingAudioRecorder: skip on non-Windows";
    return false;
}

QString MeetingAudioRecorder::rootDir()
{
    return rootOverride().isEmpty() ? BuiltInRoot : rootOverride();
}

void MeetingAudioRecorder::setRootDir(const QString &root)
{
    rootOverride() = root;
}

QString MeetingAudioRecorder::buildSavePath(QString *orderUsed, QString *servNumUsed)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The reported order and service number are the trimmed values before sanitising; only the
    // folder name is sanitised. Empty values become "unknown_order" and "0".
    QString orderPart = Config::orderpayforkey.trimmed();
    if (orderPart.isEmpty())
        orderPart = QStringLiteral("unknown_order");
    QString servPart = Config::orderServNum.trimmed();
    if (servPart.isEmpty())
        servPart = QStringLiteral("0");
    const QString folder = rootDir() + QLatin1Char('/') + now.toString(QStringLiteral("yyyy_MM_dd"))
        + QLatin1Char('/') + folderNamePart(orderPart) + QLatin1Char('_') + folderNamePart(servPart);
    QDir().mkpath(folder);
    if (orderUsed)
        *orderUsed = orderPart;
    if (servNumUsed)
        *servNumUsed = servPart;
    // The file name is the current time down to milliseconds, inside root/yyyy_MM_dd/order_serv.
    return folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyyMMddhhmmsszzz"))
        + QStringLiteral(".wav");
}

QByteArray MeetingAudioRecorder::wavHeader(const QAudioFormat &format, quint32 dataBytes)
{
    QByteArray header;
    header.reserve(44);
    header.append("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 44 - 8 = 36 header bytes plus the
    // data.
    appendLe32(header, dataBytes + 36);
    header.append("WAVE", 4);
    header.append("fmt ", 4);
    appendLe32(header, 16);
    appendLe16(header, 1);
    appendLe16(header, quint16(format.channelCount()));
    appendLe32(header, quint32(format.sampleRate()));
    // The byte rate: for 16-bit stereo at 44100 Hz this is 16 × 2 × 44100 / 8 = 176400. The block
    // align that follows is 2 × 16 / 8 = 4.
    appendLe32(header, quint32(format.sampleSize() * format.channelCount() * format.sampleRate() / 8));
    appendLe16(header, quint16(format.channelCount() * format.sampleSize() / 8));
    appendLe16(header, quint16(format.sampleSize()));
    header.append("data", 4);
    // This data size field sits at offset 40, and the RIFF size at offset 4. rewriteWavHeader
    // patches exactly those two places.
    appendLe32(header, dataBytes);
    return header;
}

QString MeetingAudioRecorder::fileErrorDetail() const
{
    return QStringLiteral("qfileError=%1 errorString=\"%2\"")
        .arg(QString::number(wavFile.error()), wavFile.errorString());
}

bool MeetingAudioRecorder::openWavFile(const QString &path)
{
    wavFile.setFileName(path);
    // Truncate makes reopening an existing path start an empty file.
    if (!wavFile.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        writeLog(QStringLiteral("ERROR"), QStringLiteral("CreateFile"),
            QStringLiteral("%1 %2 freeDiskBytes=%3 detail=创建或打开 wav 失败，请检查目录写权限或磁盘空间 "
                           "action=abort_start")
                .arg(contextFields(), fileErrorDetail(), QString::number(freeDiskBytes(path))));
        return false;
    }
    // Reset before writing the placeholder, so the header starts out describing zero data bytes.
    dataBytes = 0;
    if (!writeWavHeaderPlaceholder()) {
        writeLog(QStringLiteral("ERROR"), QStringLiteral("CreateFile"),
            QStringLiteral("%1 %2 detail=写入 WAV 占位头失败 action=abort_start")
                .arg(contextFields(), fileErrorDetail()));
        wavFile.close();
        return false;
    }
    lastFlushTime = QDateTime::currentDateTime();
    return true;
}

bool MeetingAudioRecorder::writeWavHeaderPlaceholder()
{
    const QByteArray header = wavHeader(format, dataBytes);
    return wavFile.write(header) == header.size() && wavFile.flush();
}

bool MeetingAudioRecorder::rewriteWavHeader()
{
    if (!wavFile.isOpen())
        return false;
    QByteArray riffSize;
    appendLe32(riffSize, dataBytes + 36);
    QByteArray dataSize;
    appendLe32(dataSize, dataBytes);
    // Only the two size fields are rewritten in place; the rest of the 44-byte header is left as
    // it was.
    const bool riffWritten = wavFile.seek(4) && wavFile.write(riffSize) == 4;
    const bool dataWritten = wavFile.seek(40) && wavFile.write(dataSize) == 4;
    // Returning to the end means the next appendPcm continues after the data instead of
    // overwriting the header.
    const bool backAtEnd = wavFile.seek(wavFile.size());
    return riffWritten && dataWritten && backAtEnd && wavFile.flush();
}

bool MeetingAudioRecorder::appendPcm(const QByteArray &pcm)
{
    // An empty block, or no open file, counts as success, so callers do not stop the recording
    // over it.
    if (pcm.isEmpty() || !wavFile.isOpen())
        return true;
    if (wavFile.write(pcm) == pcm.size()) {
        // Advanced only after a complete write. On a short write the count stays where it was, and
        // the error is logged with the last flush time.
        dataBytes += quint32(pcm.size());
        return true;
    }
    writeLog(QStringLiteral("ERROR"), QStringLiteral("Write"),
        QStringLiteral("%1 %2 freeDiskBytes=%3 lastFlushTime=%4 detail=写盘失败，磁盘可能已满或文件句柄异常 "
                       "action=stop_recording")
            .arg(contextFields(), fileErrorDetail(), QString::number(freeDiskBytes(wavPath)),
                lastFlushTime.toString(TimeOfLog)));
    return false;
}

qint16 MeetingAudioRecorder::clampToInt16(int sample)
{
    return qint16(qBound(-32768, sample, 32767));
}

QByteArray MeetingAudioRecorder::mixPcm(const QByteArray &first, const QByteArray &second)
{
    // Only whole frames present in both inputs are mixed. For example, 10 and 8 bytes give 2
    // frames, that is 8 bytes or 4 samples.
    const int frames = qMin(first.size(), second.size()) / FrameBytes;
    QByteArray mixed(frames * FrameBytes, Qt::Uninitialized);
    for (int i = 0; i < 2 * frames; ++i)
        putSample(mixed, i, clampToInt16(sampleAt(first, i) + sampleAt(second, i)));
    return mixed;
}

QByteArray MeetingAudioRecorder::toRecordingFormat(
    const QByteArray &pcm, int channels, int sampleSize, int sampleRate)
{
    // Only 16-bit mono or stereo can be converted. Anything else yields an empty array, which the
    // caller appends as nothing.
    if (sampleSize != 16 || (channels != 1 && channels != 2))
        return QByteArray();
    if (channels == 2 && sampleRate == 44100)
        return pcm;
    // Trailing bytes short of a whole frame are ignored.
    const qint64 inFrames = pcm.size() / (2 * channels);
    // Guards the division below against a zero or negative rate.
    const qint64 rate = qMax(1, sampleRate);
    // Whole-number steps, so one second of input is exactly one second of output.
    const qint64 outFrames = sampleRate == 44100 ? inFrames : inFrames * 44100 / rate;
    if (inFrames == 0 || outFrames <= 0 || outFrames * FrameBytes > std::numeric_limits<int>::max())
        return QByteArray();
    QByteArray out(int(outFrames * FrameBytes), Qt::Uninitialized);
    for (qint64 j = 0; j < outFrames; ++j) {
        // Nearest earlier input frame, without interpolation. Mono 22050 Hz with 50 frames gives
        // 100 output frames, and output frame j reads input frame j/2. At 48000 Hz, 480 input
        // frames give 441 output frames.
        const qint64 source = sampleRate == 44100 ? j : qMin(inFrames - 1, j * rate / 44100);
        const int left = int(source * channels);
        // A mono sample is written to both left and right.
        const int right = channels == 2 ? left + 1 : left;
        putSample(out, int(2 * j), sampleAt(pcm, left));
        putSample(out, int(2 * j + 1), sampleAt(pcm, right));
    }
    return out;
}

void MeetingAudioRecorder::keepNewest(QByteArray &buffer, int limit)
{
    // Drops the oldest bytes. With MicBufferLimit = 882000, that is 5 seconds at 176400 bytes per
    // second.
    if (buffer.size() > limit)
        buffer.remove(0, buffer.size() - limit);
}

void MeetingAudioRecorder::mixAndWrite()
{
    QMutexLocker locker(&lock);
    if (!recording || !wavFile.isOpen())
        return;
    QByteArray block;
    // When both sources are active, only the common length is consumed; the surplus of the longer
    // buffer waits for the next call.
    if (micActive && loopbackActive) {
        block = mixPcm(micBuffer, loopbackBuffer);
        if (block.isEmpty())
            return;
        micBuffer.remove(0, block.size());
        loopbackBuffer.remove(0, block.size());
    } else if (loopbackActive) {
        if (loopbackBuffer.isEmpty())
            return;
        // Swapping hands over the whole buffer and leaves it empty, without copying under the
        // lock.
        block.swap(loopbackBuffer);
    } else if (micActive) {
        if (micBuffer.isEmpty())
            return;
        block.swap(micBuffer);
    } else {
        return;
    }
    if (!appendPcm(block)) {
        // Finalizing takes the lock again, and it is not recursive.
        locker.unlock();
        stopAndFinalize();
    }
}

void MeetingAudioRecorder::stopDevices()
{
    // Deleting the input and the timer here means onMicReadyRead and onMicNotify find no device
    // afterwards and return early.
    if (audioInput) {
        audioInput->stop();
        delete audioInput;
        audioInput = nullptr;
    }
    micDevice = nullptr;
    if (flushTimer) {
        flushTimer->stop();
        delete flushTimer;
        flushTimer = nullptr;
    }
    // With both flags false, mixAndWrite writes nothing more.
    micActive = false;
    loopbackActive = false;
}

bool MeetingAudioRecorder::stopAndFinalize()
{
    // Returns true when there is no recording and no open file, so the destructor and repeated
    // calls do nothing.
    if (!recording && !wavFile.isOpen())
        return true;
    const bool wasRecording = recording;
    // Cleared before taking the lock, so mixAndWrite and onFlushTimer return early from now on.
    // onMicReadyRead also stops buffering.
    recording = false;
    {
        QMutexLocker locker(&lock);
        // Leftover bytes are written unmixed, the microphone first, then the loopback.
        appendPcm(micBuffer);
        appendPcm(loopbackBuffer);
        micBuffer.clear();
        loopbackBuffer.clear();
    }
    stopDevices();
    bool headerWritten = true;
    if (wavFile.isOpen()) {
        headerWritten = rewriteWavHeader();
        if (!headerWritten) {
            writeLog(QStringLiteral("ERROR"), QStringLiteral("Finalize"),
                QStringLiteral("%1 %2 detail=回写 WAV 头失败 action=close_anyway")
                    .arg(contextFields(), fileErrorDetail()));
        }
        const qint64 fileBytes = wavFile.size();
        wavFile.close();
        if (wasRecording && headerWritten) {
            const int rate = format.sampleRate();
            // Seconds = data bytes / (rate × 4). For example, 1764000 bytes / 176400 gives 10.00.
            const double seconds = rate > 0 ? dataBytes / (double(rate) * FrameBytes) : 0.0;
            writeLog(QStringLiteral("INFO"), QStringLiteral("Finalize"),
                QStringLiteral("%1 durationSec=%2 fileBytes=%3 detail=录音收尾成功 action=done")
                    .arg(contextFields(), QString::number(seconds, 'f', 2), QString::number(fileBytes)));
        }
    }
    micBuffer.clear();
    loopbackBuffer.clear();
    // False only when the final header rewrite failed. The file is closed in either case.
    return headerWritten;
}

QString MeetingAudioRecorder::logFolder() const
{
    return rootDir() + QStringLiteral("/logs");
}

void MeetingAudioRecorder::writeLog(const QString &level, const QString &stage, const QString &message)
{
    // Rotation and cleanup run before every line. mkpath inside rotation also creates the folder
    // the log is opened in.
    rotateLogIfNeeded();
    cleanupOldLogs();
    QFile log(logFolder() + QStringLiteral("/audio_record.log"));
    // If the log cannot be opened, the line is dropped silently.
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString line = QStringLiteral("[%1][%2][%3] %4\n")
                             .arg(QDateTime::currentDateTime().toString(TimeOfLog), level, stage, message);
    log.write(line.toUtf8());
    log.flush();
    log.close();
}

void MeetingAudioRecorder::rotateLogIfNeeded()
{
    QDir().mkpath(logFolder());
    const QString current = logFolder() + QStringLiteral("/audio_record.log");
    // A missing log has size 0, so it is never rotated. At 2097152 bytes or more, the file is
    // renamed with a seconds timestamp and the next write starts a fresh audio_record.log.
    if (QFileInfo(current).size() < LogRotateBytes)
        return;
    QFile::rename(current,
        logFolder() + QStringLiteral("/audio_record_")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))
            + QStringLiteral(".log"));
}

void MeetingAudioRecorder::cleanupOldLogs()
{
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
    // The pattern needs the underscore, so the current audio_record.log is never removed. Only
    // rotated files older than seven days are.
    const QFileInfoList rotated
        = QDir(logFolder()).entryInfoList({ QStringLiteral("audio_record_*.log") }, QDir::Files);
    for (const QFileInfo &file : rotated) {
        if (file.lastModified() < weekAgo)
            QFile::remove(file.absoluteFilePath());
    }
}

QString MeetingAudioRecorder::contextFields() const
{
    // An invalid meeting start time shows as an empty field.
    return QStringLiteral("order=%1 servNum=%2 wavPath=%3 sessionStartTime=%4 bytesWritten=%5")
        .arg(order, servNum, wavPath, meetingStart.isValid() ? meetingStart.toString(TimeOfLog) : QString(),
            QString::number(dataBytes));
}

QString MeetingAudioRecorder::qtAudioErrorName(int error) const
{
    // The numbers follow the order of QAudio::Error. Any other value is logged as its number.
    switch (error) {
    case 0:
        return QStringLiteral("NoError");
    case 1:
        return QStringLiteral("OpenError");
    case 2:
        return QStringLiteral("IOError");
    case 3:
        return QStringLiteral("UnderrunError");
    case 4:
        return QStringLiteral("FatalError");
    default:
        return QString::number(error);
    }
}

qint64 MeetingAudioRecorder::freeDiskBytes(const QString &) const
{
    // Always -1 here, so log lines show freeDiskBytes=-1.
    return -1;
}

void MeetingAudioRecorder::onLoopbackPcm(const QByteArray &) { }

void MeetingAudioRecorder::onLoopbackFailed(const QString &, int) { }

void MeetingAudioRecorder::onLoopbackStarted(const QString &, int, int, int) { }

void MeetingAudioRecorder::onMicReadyRead()
{
    if (!micDevice || !recording)
        return;
    const QByteArray data = micDevice->readAll();
    if (data.isEmpty())
        return;
    // These defaults equal the recording format, so without an audio input the data passes through
    // unchanged.
    int channels = 2;
    int sampleSize = 16;
    int sampleRate = 44100;
    if (audioInput) {
        const QAudioFormat actual = audioInput->format();
        channels = actual.channelCount();
        sampleSize = actual.sampleSize();
        sampleRate = actual.sampleRate();
    }
    // Conversion runs outside the lock; only the buffer append and trim need it.
    const QByteArray converted = toRecordingFormat(data, channels, sampleSize, sampleRate);
    {
        QMutexLocker locker(&lock);
        micBuffer.append(converted);
        keepNewest(micBuffer, MicBufferLimit);
    }
    mixAndWrite();
}

void MeetingAudioRecorder::onMicNotify()
{
    if (!audioInput || !recording)
        return;
    const QAudio::Error error = audioInput->error();
    if (error == QAudio::NoError)
        return;
    writeLog(QStringLiteral("ERROR"), QStringLiteral("DeviceLost"),
        QStringLiteral(
            "%1 deviceName=\"%2\" qtError=%3 state=%4 detail=麦克风设备异常中断 action=disable_mic")
            .arg(contextFields(), QAudioDeviceInfo::defaultInputDevice().deviceName(),
                qtAudioErrorName(error), QString::number(int(audioInput->state()))));
    // Losing the microphone ends the whole recording only when loopback is not active either.
    micActive = false;
    if (!loopbackActive)
        stopAndFinalize();
}

void MeetingAudioRecorder::onFlushTimer()
{
    // The lock keeps the header rewrite from interleaving with appendPcm in mixAndWrite. A failed
    // rewrite is logged, and recording continues.
    QMutexLocker locker(&lock);
    if (!recording || !wavFile.isOpen())
        return;
    if (rewriteWavHeader()) {
        lastFlushTime = QDateTime::currentDateTime();
        return;
    }
    writeLog(QStringLiteral("ERROR"), QStringLiteral("Write"),
        QStringLiteral("%1 %2 detail=定期回写 WAV 头失败 action=continue")
            .arg(contextFields(), fileErrorDetail()));
}
