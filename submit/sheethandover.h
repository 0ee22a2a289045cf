#pragma once

#include <QJsonObject>
#include <QString>

class PrintEmsInfo;
class ThumbnailViewWindow;
class WebViewWindow;

// How the submission window hands an order to a sheet: which reply key fills which field.
namespace SheetHandOver
{
// The print choices of the submission form that go with a sheet.
struct FormChoices {
    QString urgentDate; // the text of 加急日期
    bool printThumbnails = true; // 是否打印缩略图片
    bool printFinishedArea = true; // 是否打印成品区域
};

// The production sheet from the re-read order detail; also sets Config::user_type from the
// order's photo type and hands the sheet the service times and the goods lines.
void fillProductionSheet(
    WebViewWindow *sheet, const QJsonObject &detail, const QString &serverPage, const FormChoices &choices);
// The express charge form from the express print data. False when the data holds no goods.
bool fillEmsForm(PrintEmsInfo *form, const QJsonObject &printData, const QString &urgentDate);
// The thumbnail sheet from the re-read order detail, with the goods lines.
void fillThumbnailSheet(ThumbnailViewWindow *sheet, const QJsonObject &detail, const FormChoices &choices);
} // namespace SheetHandOver
