#include "submitfixture.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "photos/imagedata.h"
#include "submit/sheetwindow.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QtTest>

// The typed values of fillRequired reappear here: buyBoardLineEdit "10" is boughtRetouch,
// yangQianLineEd "6" is compareSelected, originPhotoNum "0" is boughtRaw, and the three amount
// fields give currentAmount "100", repurchaseAmount "50.5" and selectionAmount "150.50".
SubmissionForm filledForm()
{
    SubmissionForm form;
    form.boughtRetouch = QStringLiteral("10");
    form.freeRetouch = QStringLiteral("20");
    form.blessing = QStringLiteral("2");
    form.idPhotos = QStringLiteral("4");
    // A null QString, so a comparison expects no sponsored value at all.
    form.sponsored = QString();
    form.boughtRaw = QStringLiteral("0");
    form.compareSelected = QStringLiteral("6");
    form.designPages = QStringLiteral("30");
    form.selectionAmount = QStringLiteral("150.50");
    form.currentAmount = QStringLiteral("100");
    form.repurchaseAmount = QStringLiteral("50.5");
    form.fetchDate = QStringLiteral("2025-06-20");
    form.fetchTimeTxt = QStringLiteral("上午");
    form.fetchTimeId = QStringLiteral("1");
    form.checkBoardDate = QStringLiteral("2025-06-10");
    form.checkBoardTimeId = QStringLiteral("2");
    form.checkBoardButtonText = QStringLiteral("2025-06-10 下午");
    form.goodType = SubmissionForm::FirstChoice;
    form.lookEffect = SubmissionForm::SecondChoice;
    form.retouchViewing = SubmissionForm::ThirdChoice;
    form.urgentPhotos = true;
    form.express = true;
    form.selectorId = QStringLiteral("12");
    // The two paths here agree with finalImageNum 2, and the one path in deletePicPaths agrees
    // with deletedImageNum 1.
    form.finalPicPaths = QStringLiteral("1.jpg,2.jpg");
    form.deletePicPaths = QStringLiteral("a.jpg");
    form.rawImageNum = 7;
    form.otherImageNum = 3;
    form.finalImageNum = 2;
    form.deletedImageNum = 1;
    form.fineFileNum = 2;
    form.urgencyState = 2;
    return form;
}

void SubmitandPrintFixture::setUp()
{
    m_sandbox = std::make_unique<TestSandbox>();
    m_server = std::make_unique<StandinProcess>();
    // QVERIFY returns from setUp when the server is not running, so Config is then left unpointed
    // and the rest of setUp is skipped.
    QVERIFY(m_server->isRunning());
    m_server->useForConfig();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    useDemoOrder();
    // Set after useDemoOrder so that it replaces whatever manager id the demo order sets.
    Config::manager_id = QStringLiteral("1001");
    Config::orderpayforkey = QStringLiteral("XP100001");
}

void SubmitandPrintFixture::makeOrderFolder(const QList<QPair<QString, QByteArray>> &files)
{
    // The folder path keeps its trailing "/", so each relative file path is appended as it stands.
    m_order = m_sandbox->filePath(QStringLiteral("share/XP100001/"));
    for (const auto &file : files)
        QVERIFY(writeTestFile(m_order + file.first, file.second));
    // The order path is set before importImage, because the library is read from that folder.
    DirServer::setOrderPath(m_order);
    ImageData::getInstance()->importImage(PHOTO_RAW);
}

void SubmitandPrintFixture::tearDown()
{
    // m_window is a QPointer, so it is null when the window has already closed and deleted itself,
    // and the delete then does nothing.
    delete m_window.data();
    // A submission that went through leaves its sheet open.
    deleteTopLevels<SheetWindow>();
    // A sheet's picture job outlives the sheet: it must not log into the next test, nor after the
    // test log has gone at exit.
    QThreadPool::globalInstance()->waitForDone();
    m_canned.reset();
    m_boxes.reset();
    // The servers go before the sandbox, and the sandbox goes last because the order folder lives
    // inside it.
    m_server.reset();
    DirServer::setOrderPath(QString());
    ImageData::getInstance()->clearImages();
    // Tests set isLocked directly, so it is put back here for the next test.
    Config::isLocked = false;
    m_sandbox.reset();
}

SubmitandPrint *SubmitandPrintFixture::open(const QJsonObject &detail, bool waitForFill)
{
    if (!detail.isEmpty()) {
        m_canned = std::make_unique<CannedHttpServer>(200, QJsonDocument(detail).toJson());
        Config::url_query_printinfo = m_canned->url();
    }
    m_window = new SubmitandPrint(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
    if (waitForFill) {
        auto *submit = child<QPushButton>("pushButton_2");
        // A timeout only warns; the window is still returned and the test's own checks fail.
        if (!QTest::qWaitFor([submit] { return submit->isEnabled(); }, 10000))
            qWarning("the order detail did not fill the form");
    }
    return m_window;
}

void SubmitandPrintFixture::fillRequired()
{
    child<QLineEdit>("buyBoardLineEdit")->setText(QStringLiteral("10"));
    child<QLineEdit>("yangQianLineEd")->setText(QStringLiteral("6"));
    child<QLineEdit>("originPhotoNum")->setText(QStringLiteral("0"));
    child<QLineEdit>("le_dxppirce")->setText(QStringLiteral("100"));
    child<QLineEdit>("le_fgpirce")->setText(QStringLiteral("50.5"));
    child<QLineEdit>("bcxppirce_lineEdit")->setText(QStringLiteral("150.50"));
}

QStringList SubmitandPrintFixture::shownTexts() const
{
    QStringList texts;
    // Boxes come from the scripted boxes in the order they were shown.
    for (const MessageBox::Request &box : m_boxes->shown())
        texts.append(box.title + QLatin1Char('|') + box.text);
    return texts;
}
