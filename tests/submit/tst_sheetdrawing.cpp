// Run on a virtual X display under Qt's scale factors 1, 1.25 and 1.5 (see CMakeLists.txt): a sheet
// window draws its tables as the same page drawn at 100 %, and what it shows after scrolling is what
// a full repaint shows.

#include "core/config.h"
#include "photos/productdata.h"
#include "sheettestutils.h"
#include "submit/printemsinfo.h"
#include "submit/webviewwindow.h"
#include "testutils.h"

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>
#include <QWheelEvent>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWebKitWidgets/QWebView>

namespace
{
enum Kind { Production, Express };

Product expressLine(const QString &name)
{
    Product line;
    line.id = name;
    line.goodname = name;
    line.goodtype = QStringLiteral("相册");
    line.goodamount = QStringLiteral("1");
    line.isurgent = QStringLiteral("0");
    line.isPrint = true;
    line.isems = true;
    line.orderaddress.id = QStringLiteral("1");
    line.orderaddress.name = QStringLiteral("林雨桐");
    return line;
}

SheetWindow *makeSheet(int kind)
{
    if (kind == Express) {
        auto *sheet = new PrintEmsInfo(nullptr);
        sheet->orderpayforkey = QStringLiteral("XP100001");
        sheet->emsInfo.getgooddate = QStringLiteral("2026-12-30");
        return sheet;
    }
    auto *sheet = new WebViewWindow(nullptr);
    sheet->shopname = QStringLiteral("旗舰店");
    sheet->orderpayforkey = QStringLiteral("XP100001");
    return sheet;
}

// Rows of pixels that are dark across most of the picture, as one table line each however many
// pixels thick it is drawn.
int tableLines(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < rgb.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            if (qGray(rgb.pixel(x, y)) < 160)
                ++dark;
        }
        const bool across = dark > rgb.width() * 6 / 10;
        if (across && !inLine)
            ++lines;
        inLine = across;
    }
    return lines;
}

// The page drawn at 100 %: the same HTML on a page of its own at a device pixel ratio of 1, in a
// picture of the view's size.
QImage drawnAtFullSize(const QString &html, const QSize &size)
{
    QWebPage page;
    page.setDevicePixelRatio(1);
    page.setViewportSize(size);
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml(html);
    if (loaded.isEmpty() && !loaded.wait(10000))
        return QImage();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    page.mainFrame()->render(&painter);
    return picture;
}
} // namespace

class TestSheetDrawing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void tablesDrawnAsAtFullSize_data();
    void tablesDrawnAsAtFullSize();
    void scrolledAsRepainted_data();
    void scrolledAsRepainted();

private:
    // The sheet shown at `size`, its page loaded in the web view; null after a failure.
    QWebView *showSheet(int kind, const QSize &size);

    TestSandbox m_sandbox;
    StandinProcess m_standin;
    QPointer<SheetWindow> m_sheet;
};

void TestSheetDrawing::initTestCase()
{
    QVERIFY(m_standin.isRunning());
    useDemoOrder(m_standin);
    Config::order_id = QStringLiteral("5001");
    ProductData::m_products = { expressLine(QStringLiteral("婚纱精修相册")),
        expressLine(QStringLiteral("24寸油画框")), expressLine(QStringLiteral("电子相册U盘")) };
}

void TestSheetDrawing::cleanup()
{
    delete m_sheet;
    QThreadPool::globalInstance()->waitForDone();
}

QWebView *TestSheetDrawing::showSheet(int kind, const QSize &size)
{
    m_sheet = makeSheet(kind);
    auto *view = m_sheet->findChild<QWebView *>(QStringLiteral("webView"));
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QSignalSpy loaded(view, &QWebView::loadFinished);
    m_sheet->resize(size);
    m_sheet->show();
    if (!QTest::qWaitForWindowExposed(m_sheet) || !waitForPage(shown))
        return nullptr;
    // The page set last has loaded, and the screen shows it.
    if (!QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toBool(); }, 10000))
        return nullptr;
    QTest::qWait(300);
    return view;
}

void TestSheetDrawing::tablesDrawnAsAtFullSize_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fewest");
    // The order grid's rows and the goods table's rows are lines across the sheet.
    QTest::newRow("production sheet") << int(Production) << 10;
    QTest::newRow("express form") << int(Express) << 6;
}

void TestSheetDrawing::tablesDrawnAsAtFullSize()
{
    QFETCH(int, kind);
    QFETCH(int, fewest);
    ScriptedMessageBoxes boxes;
    QWebView *view = showSheet(kind, QSize(900, 900));
    QVERIFY(view);
    const int expected = tableLines(drawnAtFullSize(m_sheet->shownHtml(), view->size()));
    QVERIFY2(expected >= fewest, qPrintable(QString::number(expected)));
    const QImage shown = view->grab().toImage();
    QCOMPARE(tableLines(shown), expected);
}

void TestSheetDrawing::scrolledAsRepainted_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("production sheet") << int(Production);
}

void TestSheetDrawing::scrolledAsRepainted()
{
    QFETCH(int, kind);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("reads what the X server shows");
    ScriptedMessageBoxes boxes;
    QWebView *view = showSheet(kind, QSize(900, 400));
    QVERIFY(view);
    // Wheel steps down the page, as a hand scrolls it.
    for (int step = 0; step < 4; ++step) {
        const QPoint middle(view->width() / 2, view->height() / 2);
        QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QTest::qWait(100);
    }
    QVERIFY(view->page()->mainFrame()->scrollPosition().y() > 0);
    QTest::qWait(300);
    // The page's part of the window in screen pixels (the scroll bar shows where the pointer is),
    // less the edge pixel that it may share with its neighbours at a fractional scale.
    const QRect page(view->mapTo(m_sheet, QPoint()),
        QSize(view->page()->mainFrame()->scrollBarGeometry(Qt::Vertical).left(), view->height()));
    const qreal ratio = m_sheet->devicePixelRatioF();
    const QRect inside = QRectF(QPointF(page.topLeft()) * ratio, QSizeF(page.size()) * ratio)
                             .toAlignedRect()
                             .adjusted(2, 2, -2, -2);
    const QImage scrolled = m_sheet->screen()->grabWindow(m_sheet->winId()).toImage().copy(inside);
    view->repaint();
    const QImage repainted = m_sheet->screen()->grabWindow(m_sheet->winId()).toImage().copy(inside);
    QVERIFY(!scrolled.isNull());
    QVERIFY(scrolled == repainted);
}

QTEST_MAIN(TestSheetDrawing)
#include "tst_sheetdrawing.moc"
