/*
 * Tests the parts of MeetingAudioRecorder that run without capture hardware: WAV header building
 * and rewriting, conversion to 44100 Hz stereo 16-bit PCM, saturating mixing, trimming of the
 * microphone buffer, the audio_record.log writer with rotation and pruning, save-path building,
 * and error naming. For each test, init points the recorder's root at a freshly removed sandbox
 * folder, and cleanup resets the root to its default. This keeps logs and recordings out of the
 * default location. Helpers write and read little-endian 16-bit samples, so the expected audio can
 * be given as plain numbers.
 */
#include "core/config.h"
#include "media/meetingaudiorecorder.h"
#include "testutils.h"

#include <QDirIterator>
#include <QtEndian>
#include <QtTest>

namespace
{
// The format every recording uses and the one the expected header encodes: 44100 Hz, two channels,
// signed 16-bit little-endian PCM.
QAudioFormat recordingFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

// Each value is cast to qint16 and stored as two little-endian bytes; values outside that range
// wrap through the cast.
QByteArray samples(std::initializer_list<int> values)
{
    QByteArray pcm;
    for (int value : values) {
        char bytes[2];
        qToLittleEndian(qint16(value), bytes);
        pcm.append(bytes, 2);
    }
    return pcm;
}

// Reads the bytes in pairs and ignores a trailing odd byte. Comparing value lists makes a failure
// print numbers instead of raw bytes.
QVector<int> valuesOf(const QByteArray &pcm)
{
    QVector<int> values;
    for (int i = 0; i + 1 < pcm.size(); i += 2)
        values.append(qFromLittleEndian<qint16>(pcm.constData() + i));
    return values;
}

// Stereo frames whose left sample is the frame number and whose right is its negative.
QByteArray numberedFrames(int count)
{
    QByteArray pcm;
    for (int i = 0; i < count; ++i)
        pcm += samples({ i % 32768, -(i % 32768) });
    return pcm;
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Includes hidden files and subfolders, so a stray .wav anywhere under the sandbox is found.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// Reads a 32-bit little-endian field; the tests use it for the RIFF size at offset 4 and the data
// size at offset 40.
quint32 le32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
} // namespace

class TestMeetingAudioRecorder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startRefusesAndCreatesNothing();
    void headerBytes();
    void fileKeepsHeaderInStepWithData();
    void unopenableFileIsLogged();
    void conversion_data();
    void conversion();
    void fasterMicrophoneKeepsOneSecond();
    void mixingSaturates_data();
    void mixingSaturates();
    void microphoneBufferKeepsNewest();
    void logLineAndRotation_data();
    void logLineAndRotation();
    void oldRotatedLogsAreRemoved();
    void savePathFolders_data();
    void savePathFolders();
    void errorNames();

private:
    TestSandbox m_sandbox;
    QString m_root;
};

void TestMeetingAudioRecorder::init()
{
    m_root = m_sandbox.filePath(QStringLiteral("recordings"));
    // Removed so that each test starts without the folder; several tests check that it is not
    // created.
    QDir(m_root).removeRecursively();
    MeetingAudioRecorder::setRootDir(m_root);
}

void TestMeetingAudioRecorder::cleanup()
{
    MeetingAudioRecorder::setRootDir(QString());
}

// On this platform start logs that it skips and returns false. stopAndFinalize on a recorder that
// never started still reports success. Clearing the root afterwards makes rootDir fall back to its
// fixed default.
void TestMeetingAudioRecorder::startRefusesAndCreatesNothing()
{
    {
        MeetingAudioRecorder recorder;
        QVERIFY(!recorder.isRecording());
        QTest::ignoreMessage(QtDebugMsg, "MeetingAudioRecorder: skip on non-Windows");
        QVERIFY(!recorder.start());
        QVERIFY(!recorder.isRecording());
        QVERIFY(recorder.stopAndFinalize());
    }
    QVERIFY(!QFileInfo::exists(m_root));
    QVERIFY(filesUnder(m_sandbox.path()).filter(QStringLiteral(".wav")).isEmpty());
    MeetingAudioRecorder::setRootDir(QString());
    QCOMPARE(
        MeetingAudioRecorder::rootDir(), QStringLiteral("C:/Users/Public/Documents/studio_audio_record"));
}

void TestMeetingAudioRecorder::headerBytes()
{
    // The expected 44-byte header for no data: the RIFF size is 36 plus the data bytes, the byte
    // rate is 44100 × 4 = 176400, and the block align is 4. With 176400 data bytes, the RIFF size
    // becomes 176436 and the data size 176400.
    const QByteArray expected = QByteArray::fromHex("52494646" // RIFF
                                                    "24000000" // 36 + data
                                                    "57415645" // WAVE
                                                    "666d7420" // "fmt "
                                                    "10000000" // 16
                                                    "0100" // PCM
                                                    "0200" // channels
                                                    "44ac0000" // 44100
                                                    "10b10200" // 176400 bytes a second
                                                    "0400" // bytes a frame
                                                    "1000" // 16 bits
                                                    "64617461" // data
                                                    "00000000");
    QCOMPARE(MeetingAudioRecorder::wavHeader(recordingFormat(), 0), expected);
    const QByteArray later = MeetingAudioRecorder::wavHeader(recordingFormat(), 176400);
    QCOMPARE(later.size(), 44);
    QCOMPARE(le32At(later, 4), quint32(176436));
    QCOMPARE(le32At(later, 40), quint32(176400));
}

void TestMeetingAudioRecorder::fileKeepsHeaderInStepWithData()
{
    const QString path = m_sandbox.filePath(QStringLiteral("meeting.wav"));
    QVERIFY(writeTestFile(path, QByteArray(5000, 'x'))); // an old file is replaced whole
    MeetingAudioRecorder recorder;
    // Opening truncates the file and writes a header for zero data right away.
    QVERIFY(recorder.openWavFile(path));
    QCOMPARE(readTestFile(path), MeetingAudioRecorder::wavHeader(recordingFormat(), 0));

    // 250 frames of 4 bytes make 1000 bytes. An empty append succeeds and writes nothing, so the
    // rewritten header reads 1036 and 1000.
    const QByteArray pcm = numberedFrames(250);
    QVERIFY(recorder.appendPcm(pcm));
    QVERIFY(recorder.appendPcm(QByteArray()));
    QVERIFY(recorder.rewriteWavHeader());
    QByteArray file = readTestFile(path);
    QCOMPARE(file.size(), 44 + 1000);
    QCOMPARE(le32At(file, 4), quint32(1036));
    QCOMPARE(le32At(file, 40), quint32(1000));
    QCOMPARE(file.mid(44), pcm);

    // More data after a header update lands after the first, not over the header.
    QVERIFY(recorder.appendPcm(pcm));
    // Finalizing rewrites the header for all 2000 bytes and closes the file.
    QVERIFY(recorder.stopAndFinalize());
    file = readTestFile(path);
    QCOMPARE(file.size(), 44 + 2000);
    QCOMPARE(le32At(file, 40), quint32(2000));
    QCOMPARE(file.left(44), MeetingAudioRecorder::wavHeader(recordingFormat(), 2000));
    QVERIFY(!recorder.rewriteWavHeader()); // closed
    QVERIFY(recorder.appendPcm(pcm)); // closed: nothing written, no failure
    QCOMPARE(readTestFile(path).size(), 44 + 2000);
    // Nothing was recording, so no success line was logged.
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/logs/audio_record.log")));
}

// A path in a missing folder cannot be opened. An ERROR line is still appended under the root's
// logs folder, with the CreateFile stage, every context field empty, bytesWritten=0, the QFile
// error code and text, free disk bytes of -1, the detail text and action=abort_start.
void TestMeetingAudioRecorder::unopenableFileIsLogged()
{
    MeetingAudioRecorder recorder;
    QVERIFY(!recorder.openWavFile(m_sandbox.filePath(QStringLiteral("missing/folder/x.wav"))));
    const QString log = QString::fromUtf8(readTestFile(m_root + QStringLiteral("/logs/audio_record.log")));
    QVERIFY2(
        log.contains(QRegularExpression(QStringLiteral(
            "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]\\[ERROR\\]\\[CreateFile\\] "
            "order= servNum= wavPath= sessionStartTime= bytesWritten=0 qfileError=\\d+ errorString=\".+\" "
            "freeDiskBytes=-1 detail=创建或打开 wav 失败，请检查目录写权限或磁盘空间 "
            "action=abort_start\n$"))),
        qPrintable(log));
    QVERIFY(recorder.stopAndFinalize());
}

void TestMeetingAudioRecorder::conversion_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleSize");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QByteArray>("output");

    // 16-bit stereo at 44100 passes unchanged. Mono duplicates each sample into both channels, and
    // 22050 Hz repeats each frame twice because the ratio is 2. Sample sizes of 8 or 32 bits, six
    // channels, and empty input all give empty output.
    const QByteArray stereo = samples({ 1, -1, 2, -2, 3, -3 });
    QTest::newRow("stereo 44100 unchanged") << stereo << 2 << 16 << 44100 << stereo;
    QTest::newRow("mono 44100 doubled")
        << samples({ 5, -7, 32767 }) << 1 << 16 << 44100 << samples({ 5, 5, -7, -7, 32767, 32767 });
    QTest::newRow("stereo at half rate: each frame twice")
        << samples({ 1, -1, 2, -2 }) << 2 << 16 << 22050 << samples({ 1, -1, 1, -1, 2, -2, 2, -2 });
    QTest::newRow("mono at half rate")
        << samples({ 9, -9 }) << 1 << 16 << 22050 << samples({ 9, 9, 9, 9, -9, -9, -9, -9 });
    QTest::newRow("8-bit dropped") << QByteArray(100, 'a') << 2 << 8 << 44100 << QByteArray();
    QTest::newRow("32-bit dropped") << QByteArray(100, 'a') << 2 << 32 << 44100 << QByteArray();
    QTest::newRow("six channels dropped") << QByteArray(120, 'a') << 6 << 16 << 44100 << QByteArray();
    QTest::newRow("empty") << QByteArray() << 2 << 16 << 48000 << QByteArray();
}

void TestMeetingAudioRecorder::conversion()
{
    QFETCH(QByteArray, input);
    QFETCH(int, channels);
    QFETCH(int, sampleSize);
    QFETCH(int, rate);
    QFETCH(QByteArray, output);
    const QByteArray converted = MeetingAudioRecorder::toRecordingFormat(input, channels, sampleSize, rate);
    QCOMPARE(valuesOf(converted), valuesOf(output));
    QCOMPARE(converted.size(), output.size());
}

void TestMeetingAudioRecorder::fasterMicrophoneKeepsOneSecond()
{
    // One second at 48000 Hz becomes exactly 44100 output frames. Output frame j takes source
    // frame j × 48000 / 44100 rounded down: j = 100 takes 108, and j = 44099 takes 47998.
    const QByteArray second = numberedFrames(48000);
    const QByteArray converted = MeetingAudioRecorder::toRecordingFormat(second, 2, 16, 48000);
    QCOMPARE(converted.size(), 44100 * 4);
    const QVector<int> values = valuesOf(converted);
    for (int j : { 0, 1, 2, 100, 44099 }) {
        const int source = int(qint64(j) * 48000 / 44100);
        QCOMPARE(values.at(2 * j), source % 32768);
        QCOMPARE(values.at(2 * j + 1), -(source % 32768));
    }
    // A rate of 0 counts as one frame a second.
    const QByteArray fromZero = MeetingAudioRecorder::toRecordingFormat(samples({ 4, -4 }), 2, 16, 0);
    // A single frame at rate 0 is treated as one second of audio, so it is stretched to 44100
    // copies, and the last copy is still 4, -4.
    QCOMPARE(fromZero.size(), 44100 * 4);
    QCOMPARE(valuesOf(fromZero.right(4)), QVector<int>({ 4, -4 }));
}

void TestMeetingAudioRecorder::mixingSaturates_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("mixed");
    // Sums are clamped to the qint16 range: 30000 + 2768 = 32768 becomes 32767, and -30000 - 2769
    // = -32769 becomes -32768. Only frames present in both inputs are mixed: five samples hold two
    // whole stereo frames, so four sums result. An empty side gives an empty mix.
    QTest::newRow("plain sums") << samples({ 100, -100 }) << samples({ 23, 50 }) << samples({ 123, -50 });
    QTest::newRow("too loud") << samples({ 30000, -30000 }) << samples({ 2768, -2769 })
                              << samples({ 32767, -32768 });
    QTest::newRow("far too loud") << samples({ 32767, -32768 }) << samples({ 32767, -32768 })
                                  << samples({ 32767, -32768 });
    QTest::newRow("just fits") << samples({ 32766, -32767 }) << samples({ 1, -1 })
                               << samples({ 32767, -32768 });
    QTest::newRow("common frames only")
        << samples({ 1, 1, 2, 2, 3 }) << samples({ 10, 10, 20, 20, 30, 30 }) << samples({ 11, 11, 22, 22 });
    QTest::newRow("one side empty") << QByteArray() << samples({ 1, 1 }) << QByteArray();
}

void TestMeetingAudioRecorder::mixingSaturates()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, mixed);
    QCOMPARE(valuesOf(MeetingAudioRecorder::mixPcm(first, second)), valuesOf(mixed));
    // Clamps at both ends and passes values within range unchanged.
    QCOMPARE(MeetingAudioRecorder::clampToInt16(40000), qint16(32767));
    QCOMPARE(MeetingAudioRecorder::clampToInt16(-40000), qint16(-32768));
    QCOMPARE(MeetingAudioRecorder::clampToInt16(-5), qint16(-5));
}

void TestMeetingAudioRecorder::microphoneBufferKeepsNewest()
{
    // 880000 bytes fit under the limit and are left alone. At 884000 bytes the oldest 2000 bytes
    // are dropped, leaving 882000, which is 5 s at 176400 bytes a second.
    QByteArray buffer = numberedFrames(220000); // 880000 bytes
    MeetingAudioRecorder::keepNewest(buffer, MeetingAudioRecorder::MicBufferLimit);
    QCOMPARE(buffer.size(), 880000);
    buffer += numberedFrames(1000); // 884000 bytes
    const QByteArray newest = buffer.right(882000);
    MeetingAudioRecorder::keepNewest(buffer, MeetingAudioRecorder::MicBufferLimit);
    QCOMPARE(buffer.size(), 882000);
    QCOMPARE(buffer, newest);
}

void TestMeetingAudioRecorder::logLineAndRotation_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rotated");
    // A current log of 2 MiB or more is renamed to a timestamped name before the line is written;
    // one byte less means the line is appended.
    QTest::newRow("one byte short of 2 MiB") << qint64(2097151) << false;
    QTest::newRow("exactly 2 MiB") << qint64(2097152) << true;
}

void TestMeetingAudioRecorder::logLineAndRotation()
{
    QFETCH(qint64, size);
    QFETCH(bool, rotated);
    const QString logs = m_root + QStringLiteral("/logs");
    const QString current = logs + QStringLiteral("/audio_record.log");
    QVERIFY(writeTestFile(current, QByteArray(int(size), 'o')));

    MeetingAudioRecorder recorder;
    recorder.writeLog(QStringLiteral("INFO"), QStringLiteral("Finalize"), QStringLiteral("录音 done"));
    const QStringList rotatedFiles
        = QDir(logs).entryList({ QStringLiteral("audio_record_*.log") }, QDir::Files);
    QCOMPARE(rotatedFiles.size(), rotated ? 1 : 0);
    const QByteArray log = readTestFile(current);
    // After rotation the current file holds only the new line; otherwise the line follows the old
    // bytes. The rotated file keeps its old size, so it was moved whole.
    const QByteArray line = rotated ? log : log.mid(int(size));
    QVERIFY2(QString::fromUtf8(line).contains(QRegularExpression(
                 QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d "
                                "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]\\[INFO\\]\\[Finalize\\] 录音 done\n$"))),
        line.left(200).constData());
    if (rotated) {
        QVERIFY(rotatedFiles.first().contains(
            QRegularExpression(QStringLiteral("^audio_record_\\d{8}_\\d{6}\\.log$"))));
        QCOMPARE(QFileInfo(logs + QLatin1Char('/') + rotatedFiles.first()).size(), size);
    }
}

void TestMeetingAudioRecorder::oldRotatedLogsAreRemoved()
{
    // Rotated logs eight days old are removed and those six days old are kept. The current log and
    // a name outside the rotation pattern survive even at eight days old.
    const QString logs = m_root + QStringLiteral("/logs");
    const QString old = logs + QStringLiteral("/audio_record_20200101_101010.log");
    const QString recent = logs + QStringLiteral("/audio_record_20200102_101010.log");
    const QString current = logs + QStringLiteral("/audio_record.log");
    const QString other = logs + QStringLiteral("/notes.log");
    for (const QString &path : { old, recent, current, other }) {
        QVERIFY(writeTestFile(path, "x\n"));
        QFile file(path);
        // setFileTime needs an open file, hence the reopen after writing.
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime when = QDateTime::currentDateTime().addDays(path == recent ? -6 : -8);
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    MeetingAudioRecorder recorder;
    recorder.writeLog(QStringLiteral("ERROR"), QStringLiteral("Write"), QStringLiteral("x"));
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(recent));
    QVERIFY(QFileInfo::exists(current));
    QVERIFY(QFileInfo::exists(other));
}

void TestMeetingAudioRecorder::savePathFolders_data()
{
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<QString>("serviceNumber");
    QTest::addColumn<QString>("orderUsed");
    QTest::addColumn<QString>("servUsed");
    QTest::addColumn<QString>("folder");
    // A blank or whitespace-only order becomes unknown_order, and a blank service number becomes
    // 0. Both values are trimmed. Slashes are replaced by underscores in the folder name only, so
    // the path stays under the root while the returned order and servNum keep the trimmed text.
    QTest::newRow("empty") << QString() << QString() << "unknown_order"
                           << "0"
                           << "unknown_order_0";
    QTest::newRow("blanks") << "  "
                            << " \t"
                            << "unknown_order"
                            << "0"
                            << "unknown_order_0";
    QTest::newRow("trimmed") << " XP100001 "
                             << "2 "
                             << "XP100001"
                             << "2"
                             << "XP100001_2";
    QTest::newRow("separators stay inside") << "../../etc"
                                            << "1/2"
                                            << "../../etc"
                                            << "1/2"
                                            << ".._.._etc_1_2";
}

void TestMeetingAudioRecorder::savePathFolders()
{
    QFETCH(QString, orderNumber);
    QFETCH(QString, serviceNumber);
    QFETCH(QString, orderUsed);
    QFETCH(QString, servUsed);
    QFETCH(QString, folder);
    Config::orderpayforkey = orderNumber;
    Config::orderServNum = serviceNumber;
    QString order;
    QString servNum;
    // The expected form is root/yyyy_MM_dd/<order>_<serv>/<17 digits>.wav; only the folders are
    // created.
    const QString path = MeetingAudioRecorder::buildSavePath(&order, &servNum);
    QCOMPARE(order, orderUsed);
    QCOMPARE(servNum, servUsed);
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
    QVERIFY2(path.startsWith(m_root + QLatin1Char('/') + day + QLatin1Char('/') + folder + QLatin1Char('/')),
        qPrintable(path));
    QVERIFY(QFileInfo(path).fileName().contains(QRegularExpression(QStringLiteral("^\\d{17}\\.wav$"))));
    QVERIFY(QFileInfo(QFileInfo(path).path()).isDir());
    QVERIFY(!QFileInfo::exists(path)); // only the folder is made
    QVERIFY(QFileInfo(path).absolutePath().startsWith(m_root));
    // A second call with null out-pointers gives the same folder, so both pointers are optional.
    QCOMPARE(MeetingAudioRecorder::buildSavePath(nullptr, nullptr).section(QLatin1Char('/'), 0, -2),
        QFileInfo(path).path());
}

void TestMeetingAudioRecorder::errorNames()
{
    MeetingAudioRecorder recorder;
    // Known codes map to their QAudio names, and unknown codes are returned as their number. On a
    // fresh recorder, contextFields gives the same all-empty field list that starts the error log
    // line.
    const QStringList names = { "NoError", "OpenError", "IOError", "UnderrunError", "FatalError", "5", "-1" };
    const QList<int> codes = { 0, 1, 2, 3, 4, 5, -1 };
    for (int i = 0; i < codes.size(); ++i)
        QCOMPARE(recorder.qtAudioErrorName(codes.at(i)), names.at(i));
    QCOMPARE(recorder.freeDiskBytes(m_root), qint64(-1));
    QCOMPARE(recorder.contextFields(),
        QStringLiteral("order= servNum= wavPath= sessionStartTime= bytesWritten=0"));
}

QTEST_MAIN(TestMeetingAudioRecorder)
#include "tst_meetingaudiorecorder.moc"
