#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <QString>

#include <atomic>
#include <memory>

class QTextDocument;
class QWebView;
class SheetDownload;

// What the three sheet windows share: a page built as HTML and shown in a web view without
// scripts, plugins or remote loads; printing on A4; saving as HTML or PDF; a folder of their own
// under the temporary root for the page's pictures, removed when the window goes.
class SheetWindow : public QMainWindow
{
    Q_OBJECT
public:
    ~SheetWindow() override;

    // The whole page, built anew at every call.
    virtual QString getHTMLString() = 0;

    void print(QString html);
    bool saveAsHTML(QString fileName);
    bool saveAsPDF(QString fileName);
    // Saves under the name chosen in the save dialog: ".pdf" in any case saves a PDF, any other
    // suffix HTML; a name without suffix gets the one of the chosen filter. False after a failure,
    // which has been reported.
    bool saveAs(const QString &chosenName, const QString &selectedFilter);
    static QString saveTarget(const QString &chosenName, const QString &selectedFilter, bool *asPdf);
    // Lays the page out on the printer's pages and prints it there (paper or PDF).
    static void printSheet(const QString &html, QPagedPaintDevice *printer);
    // The document as printSheet lays it out on the printer's pages, before it is printed.
    static void layOutForPrinter(QTextDocument *document, const QString &html, QPagedPaintDevice *printer);

    // The page's own picture folder (ends with "/"); empty when it could not be made.
    QString sheetFolder() const { return m_sheetFolder; }
    // The HTML last set into the web view.
    QString shownHtml() const { return m_shownHtml; }

public slots:
    void on_pushButton_print_clicked();
    void on_webView_loadFinished(bool ok);
    void on_saveButton_clicked();
    // Called by the thumbnail job once the page's pictures are written.
    virtual void onFinishSaveThumb() = 0;

signals:
    // The page went into the web view.
    void pageShown();

protected:
    SheetWindow(const QString &finishedTitle, const QString &defaultFileName, QWidget *parent);
    bool event(QEvent *event) override;
    // After the form is built: the initial title and the web view's settings.
    void initFrame(QWebView *view);
    // Makes the sheet's folder under the temporary root; the temporary root is never emptied.
    bool makeSheetFolder();
    // Writes the finished photos' page thumbnails, the mark pictures and the design thumbnails
    // into the sheet's folder on the thread pool; onFinishSaveThumb() follows.
    void startThumbnailJob();
    void showPage();
    // A picture download ended: the page is shown with what there is, and a missing picture that
    // the page prints is reported with the given text.
    void pictureArrived(bool stored, const QString &missingText);
    // False, with the page shown and the picture reported missing, when the sheet has no folder
    // to download into: a picture is never written relative to the working folder.
    bool pictureFolderReady(const QString &missingText);
    // A download of one of the page's pictures whose end shows the page (pictureArrived).
    SheetDownload *pictureDownload(const QString &missingText);
    // The address of the order's barcode picture, the token at its end. The production sheet
    // names the company "companyid" and adds the serving shop; the other sheets say "superid".
    static QString barcodeAddress(bool productionSheet);
    // A new file name in the sheet's folder, after the time as the server's pictures are named.
    QString stampedPath(const QString &suffix) const;

private:
    // The web view draws at the screen's device pixel ratio made whole.
    void followScreenRatio();

    QWebView *m_webView = nullptr;
    QString m_finishedTitle;
    QString m_defaultFileName;
    QString m_sheetFolder;
    QString m_shownHtml;
    // Set when the window goes; the picture job still running then removes the folder after it.
    std::shared_ptr<std::atomic_bool> m_gone = std::make_shared<std::atomic_bool>(false);
};
