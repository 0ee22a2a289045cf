#include "submit/sheetwindow.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/messagebox.h"
#include "photos/imagedata.h"
#include "photos/thumbnailthread.h"
#include "submit/sheetdownload.h"
#include "submit/submitlogging.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebPage>
#include <QtWebKitWidgets/QWebView>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace
{
// Where the row of `table` that holds `row` lies on the laid-out document, from the top of its cells'
// first blocks to the foot of their last ones; no extent for a row that holds a table of its own
// (its inner rows are kept whole instead).
std::optional<std::pair<qreal, qreal>> rowExtent(const QTextTable *table, int row)
{
    const QAbstractTextDocumentLayout *layout = table->document()->documentLayout();
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (!cell.isValid() || cell.row() != row)
            continue;
        for (QTextFrame::iterator part = cell.begin(); !part.atEnd(); ++part) {
            if (part.currentFrame())
                return std::nullopt;
        }
        top = qMin(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
        bottom = qMax(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
        // A picture that the text flows beside is laid out as a frame of its own, outside its block's
        // lines: a marked photo beside its mark texts.
        const QTextBlock end = cell.lastCursorPosition().block().next();
        for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid() && block != end;
             block = block.next()) {
            for (QTextBlock::iterator part = block.begin(); !part.atEnd(); ++part) {
                auto *picture = qobject_cast<QTextFrame *>(
                    table->document()->objectForFormat(part.fragment().charFormat()));
                if (!picture)
                    continue;
                const QRectF place = layout->frameBoundingRect(picture);
                top = qMin(top, place.top());
                bottom = qMax(bottom, place.bottom());
            }
        }
    }
    return std::make_pair(top, bottom);
}

// A table row that would run over a page's foot begins on the next page instead, so that a
// thumbnail keeps its name and note, and a label its value, on the page it is on. A row taller than
// a page is left to run on.
void keepRowsOnTheirPages(QTextDocument *document)
{
    const qreal pageHeight = document->pageSize().height();
    if (pageHeight <= 0)
        return;
    // Lines end this far above a page's edge.
    const qreal pageFoot = document->rootFrame()->frameFormat().bottomMargin();
    std::set<std::pair<const QTextTable *, int>> moved;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextCursor cursor(block);
        QTextTable *table = cursor.currentTable();
        if (!table)
            continue;
        const int row = table->cellAt(cursor).row();
        const auto extent = rowExtent(table, row);
        if (!extent)
            continue;
        const auto [top, bottom] = *extent;
        if (bottom - top >= pageHeight - pageFoot || int(top / pageHeight) == int((bottom - 1) / pageHeight)
            || !moved.insert({ table, row }).second)
            continue;
        // An empty line as high as the room left on this page opens each cell: the row's content
        // then starts on the next page. (A cell's padding would be repeated there, and a first
        // block's top margin is not laid out.)
        const qreal room = (int(top / pageHeight) + 1) * pageHeight - pageFoot - top - 1;
        if (room < 1)
            continue;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (!cell.isValid() || cell.row() != row)
                continue;
            QTextCursor opening = cell.firstCursorPosition();
            const QTextBlockFormat content = opening.blockFormat();
            opening.insertBlock(content, opening.charFormat());
            opening.movePosition(QTextCursor::PreviousBlock);
            QTextBlockFormat spacer = content;
            spacer.setTopMargin(0);
            spacer.setBottomMargin(0);
            spacer.setLineHeight(room, QTextBlockFormat::FixedHeight);
            opening.setBlockFormat(spacer);
        }
    }
}

// The whole device pixel ratio at or below the widget's: 1 at 125 % and 150 %, 2 at 200 %.
qreal wholeRatio(const QWidget *widget)
{
    return qMax<qreal>(1, std::floor(widget->devicePixelRatioF() + 0.01));
}

// Whether the screen's pixels are not a whole number of the page's: 125 % and 150 %.
bool fractionalRatio(const QWidget *widget)
{
    return !qFuzzyCompare(widget->devicePixelRatioF(), wholeRatio(widget));
}

const QString htmlFilter = QStringLiteral("网页 (*.html)");
const QString pdfFilter = QStringLiteral("PDF(*.pdf)");

// A sheet shows pictures of its own folder; anything it would fetch from elsewhere (a server
// page may name remote addresses) is refused.
class LocalOnlyNetworkAccess : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        const QString scheme = request.url().scheme();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("data")
            || scheme == QLatin1String("qrc"))
            return QNetworkAccessManager::createRequest(op, request, data);
        qCDebug(lcSubmit) << "sheet refuses to load" << request.url().scheme() << "address";
        return QNetworkAccessManager::createRequest(op, QNetworkRequest(QUrl()), data);
    }
};

// The sheet's picture job, which removes the folder itself once done when the sheet has gone
// meanwhile: a sheet closed before its pictures are written leaves nothing behind.
class SheetPictureJob : public QRunnable
{
public:
    SheetPictureJob(ThumbnailThread *job, const QString &folder, std::shared_ptr<std::atomic_bool> gone)
        : m_job(job)
        , m_folder(folder)
        , m_gone(std::move(gone))
    {
    }

    void run() override
    {
        m_job->run();
        if (*m_gone)
            FileOperation::removeDir(m_folder);
    }

private:
    std::unique_ptr<ThumbnailThread> m_job;
    QString m_folder;
    std::shared_ptr<std::atomic_bool> m_gone;
};

// Writes the whole content beside `fileName` and puts it in place only once all of it is on the disk:
// a full disk or a lost folder leaves an earlier file as it was and nothing half-written.
bool saveWhole(const QString &fileName, const QByteArray &content)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
        && FileOperation::commitWhole(file))
        return true;
    qCWarning(lcSubmit) << "not saved:" << fileName << file.errorString();
    return false;
}
} // namespace

SheetWindow::SheetWindow(const QString &finishedTitle, const QString &defaultFileName, QWidget *parent)
    : QMainWindow(parent)
    , m_finishedTitle(finishedTitle)
    , m_defaultFileName(defaultFileName)
{
}

SheetWindow::~SheetWindow()
{
    // Downloads write into the folder: let go of their files before it goes.
    const QList<SheetDownload *> downloads = findChildren<SheetDownload *>();
    qDeleteAll(downloads);
    *m_gone = true;
    if (!m_sheetFolder.isEmpty())
        FileOperation::removeDir(m_sheetFolder);
}

void SheetWindow::initFrame(QWebView *view)
{
    m_webView = view;
    setWindowTitle(QStringLiteral("正在生成制作单..."));
    QWebSettings *settings = view->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    view->page()->setNetworkAccessManager(new LocalOnlyNetworkAccess(view->page()));
    // A link in the page never replaces the sheet.
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    followScreenRatio();
    // Qt moves the scrolled part of the window by whole screen pixels, which at 125 % or 150 % are no
    // whole number of the page's: the seams it leaves would stay as stray lines and bits of text.
    connect(view->page(), &QWebPage::scrollRequested, view, [view] {
        if (fractionalRatio(view))
            view->update();
    });
}

void SheetWindow::followScreenRatio()
{
    // WebKit snaps the page's borders to its device pixels; at a fractional ratio it loses the
    // one-pixel table lines altogether. It draws at the whole ratio below the screen's instead and
    // Qt scales that, as it scales the window's other widgets.
    const qreal whole = wholeRatio(m_webView);
    if (!qFuzzyCompare(m_webView->page()->devicePixelRatio(), whole)) {
        m_webView->page()->setDevicePixelRatio(whole);
        m_webView->update();
    }
}

bool SheetWindow::event(QEvent *event)
{
    if (m_webView && (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal))
        followScreenRatio();
    return QMainWindow::event(event);
}

bool SheetWindow::makeSheetFolder()
{
    const QString root = DirServer::getTempPath();
    if (!FileOperation::makeDir(root)) {
        qCWarning(lcSubmit) << "no temporary folder" << root;
        return false;
    }
    // Named after the time as before; a second sheet within the same millisecond takes the next number.
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
        const QString folder = root + QString::number(stamp) + QLatin1Char('/');
        if (QDir().mkdir(folder)) {
            m_sheetFolder = folder;
            return true;
        }
    }
    qCWarning(lcSubmit) << "cannot make a sheet folder in" << root;
    return false;
}

void SheetWindow::startThumbnailJob()
{
    // Without a folder there is nowhere to write the pictures: the page comes without them.
    if (m_sheetFolder.isEmpty()) {
        QMetaObject::invokeMethod(this, &SheetWindow::onFinishSaveThumb, Qt::QueuedConnection);
        return;
    }
    // The job takes its folder from here when it is made.
    DirServer::setWebPageThumbPath(m_sheetFolder);
    QThreadPool::globalInstance()->start(new SheetPictureJob(
        new ThumbnailThread(ImageData::getInstance()->GetSeletedImages(), this, 88), m_sheetFolder, m_gone));
}

void SheetWindow::showPage()
{
    m_shownHtml = getHTMLString();
    const QUrl base = m_sheetFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_sheetFolder);
    m_webView->setHtml(m_shownHtml, base);
    emit pageShown();
}

void SheetWindow::pictureArrived(bool stored, const QString &missingText)
{
    showPage();
    if (!stored && !missingText.isEmpty())
        MessageBox::information(this, QStringLiteral("提示"), missingText, QMessageBox::Ok, QMessageBox::Ok);
}

bool SheetWindow::pictureFolderReady(const QString &missingText)
{
    if (!m_sheetFolder.isEmpty())
        return true;
    pictureArrived(false, missingText);
    return false;
}

SheetDownload *SheetWindow::pictureDownload(const QString &missingText)
{
    auto *download = new SheetDownload(this);
    connect(download, &SheetDownload::finished, this,
        [this, missingText](bool stored) { pictureArrived(stored, missingText); });
    return download;
}

QString SheetWindow::barcodeAddress(bool productionSheet)
{
    QUrl address(Config::url_getbarcode);
    QUrlQuery query(address);
    // Each value encoded whole: an ampersand or a space in one must not end or break its field.
    const auto add = [&query](const QString &key, const QString &value) {
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("order_photo_id"), Config::order_id);
    add(QStringLiteral("shopid"), Config::shop_id);
    if (productionSheet) {
        add(QStringLiteral("companyid"), Config::super_id);
        add(QStringLiteral("serveshopid"), Config::shop_id);
    } else {
        add(QStringLiteral("superid"), Config::super_id);
    }
    add(QStringLiteral("order_sample_infoid"), Config::order_sample_infoid);
    add(QStringLiteral("token"), Config::token);
    address.setQuery(query);
    return address.toString(QUrl::FullyEncoded);
}

QString SheetWindow::stampedPath(const QString &suffix) const
{
    return m_sheetFolder + QString::number(QDateTime::currentMSecsSinceEpoch()) + suffix;
}

void SheetWindow::on_webView_loadFinished(bool ok)
{
    if (ok)
        setWindowTitle(m_finishedTitle);
}

void SheetWindow::on_pushButton_print_clicked()
{
    print(getHTMLString());
}

void SheetWindow::layOutForPrinter(QTextDocument *document, const QString &html, QPagedPaintDevice *printer)
{
    // Lines break between words only: a number, a phone number or an e-mail address is never cut in
    // two (the page's labels carry no break opportunities of their own).
    QTextOption wrapping = document->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(wrapping);
    document->setHtml(html);
    // The page is laid out on what the printer can print of the sheet, not within a further 2 cm.
    document->setPageSize(printer->pageLayout().paintRectPixels(printer->logicalDpiY()).size());
    keepRowsOnTheirPages(document);
}

void SheetWindow::printSheet(const QString &html, QPagedPaintDevice *printer)
{
    QTextDocument document;
    layOutForPrinter(&document, html, printer);
    document.print(printer);
}

void SheetWindow::print(QString html)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printSheet(html, &printer);
}

void SheetWindow::on_saveButton_clicked()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString selectedFilter = htmlFilter;
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"),
        QDir(folder).filePath(m_defaultFileName), htmlFilter + QStringLiteral(";;") + pdfFilter,
        &selectedFilter);
    if (name.isEmpty())
        return;
    saveAs(name, selectedFilter);
}

QString SheetWindow::saveTarget(const QString &chosenName, const QString &selectedFilter, bool *asPdf)
{
    const QString suffix = QFileInfo(chosenName).suffix();
    QString target = chosenName;
    if (suffix.isEmpty())
        target += selectedFilter == pdfFilter ? QStringLiteral(".pdf") : QStringLiteral(".html");
    *asPdf = QFileInfo(target).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    return target;
}

bool SheetWindow::saveAs(const QString &chosenName, const QString &selectedFilter)
{
    bool asPdf = false;
    const QString target = saveTarget(chosenName, selectedFilter, &asPdf);
    return asPdf ? saveAsPDF(target) : saveAsHTML(target);
}

bool SheetWindow::saveAsHTML(QString fileName)
{
    const bool saved = saveWhole(fileName, getHTMLString().toUtf8());
    if (!saved)
        MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("failed to create HTML file"),
            QMessageBox::Ok, QMessageBox::Ok);
    return saved;
}

bool SheetWindow::saveAsPDF(QString fileName)
{
    // The PDF writer says nothing when its file fails: it writes into memory, and the file is
    // written as the HTML is, checked and put in place whole.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // The pages of the PDF printer, at the screen's resolution.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        printSheet(getHTMLString(), &writer);
    }
    const bool saved = pdf.startsWith("%PDF-") && saveWhole(fileName, pdf);
    if (!saved)
        MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("failed to create PDF file"),
            QMessageBox::Ok, QMessageBox::Ok);
    return saved;
}
