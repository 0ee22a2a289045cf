#pragma once

#include "selection/markframe.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class MkMarkEdit;
class MkMarker;
class QAction;
class QActionGroup;
class QToolBar;
class QVBoxLayout;

namespace Ui
{
class addFrontDlg;
}

// The retouch annotation editor of one photo: numbered marks over the photo, each with a text
// row, read from the server when it opens and stored there with a picture of the marked photo.
// The viewer creates it for the current photo, shows it application modal and then calls
// setData(); sendNeedMessage() follows each save the server confirmed.
class addFrontDlg : public QDialog
{
    Q_OBJECT
public:
    // Sized by the primary screen.
    explicit addFrontDlg(QWidget *parent = nullptr);
    // Sized as on a screen of `screen` pixels, whatever screen it opens on.
    explicit addFrontDlg(const QSize &screen, QWidget *parent = nullptr);
    ~addFrontDlg() override;

    void initMark();
    // Call after show(): the picture is fitted to the picture label's final size.
    void setData(QImage image, QString picName);
    void httpGetMarks();
    void httpPostMarkData(QStringList marks);
    QStringList readMarkFromStr(QString mark);
    QStringList readMarkDelLst(QStringList used);

    // The requirement text of a photo with that many marks: "已有N个标注", empty for none.
    static QString requirementText(int markCount);

signals:
    void sendNeedMessage();

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void createMarkerAction();
    void checkColorAction();
    void selectedMarker();
    void delMarkerSlot(MkMarkEdit *edit);
    void editTextChangedSlot();
    void replyPostMarks(QJsonObject jsonInfo);
    void replyGetMarks(QJsonObject jsonInfo);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString marksPicturePath() const;
    void writeMarksPicture();
    QImage marksPicture() const;
    static QSize editorSize(const QSize &screen);
    MarkFrame markFrame() const;
    const MarkFrame &shownFrame();
    void placeMarker(MkMarker *marker, const QRect &stored);
    QRect storedRect(const MkMarker *marker) const;
    QStringList markStrings() const;
    void insertRow(MkMarkEdit *edit);
    void connectRow(MkMarkEdit *edit);
    void setToolsEnabled(bool enabled);
    QByteArray marksQueryBody() const;
    void marksQueryFailed();
    // Writes the marks picture and posts the marks shown.
    void saveNow();
    void saveConfirmed();
    void saveFailed();
    // Asks the server which marks it holds after a save of this photo whose answer was lost; for a
    // press of 保存, the marks shown go once that is known.
    void checkSavedMarks(bool press);
    void replyCheckMarks(const QJsonObject &jsonInfo, quint64 read, bool press);
    void savedMarksCannotTell(bool press);
    // The stored marks read on opening came without them after such a save: the employee chooses.
    void openedMarksCannotTell();
    void applyRequirementText(int markCount);

    Ui::addFrontDlg *ui;
    QString picName;
    QString colorName = QStringLiteral("red");
    int maxMarkNum = 0;
    QStringList freeNums;
    QStringList usedNums;
    QList<MkMarkEdit *> markEdits;
    MkMarker *currentMarker = nullptr;
    QRect picRect;
    bool isSaved = true;
    int loadRowIndex = 1;
    QToolBar *toolBar = nullptr;
    QActionGroup *colorGroup = nullptr;
    QAction *squareAction = nullptr;
    QAction *ellipseAction = nullptr;
    QVBoxLayout *toolLayout = nullptr;

    // Marks are stored as an editor on a 1920 x 1080 screen shows them and shown at their place on
    // the photo here. A mark left where it was placed keeps its stored numbers, free of rounding.
    struct Placement {
        QRect stored;
        QRect shown;
    };
    QImage photoImage;
    MarkFrame frame;
    QHash<const MkMarker *, Placement> placements;

    // The stored marks are shown, or no query for them was made: saving cannot lose any.
    bool marksLoaded = true;
    // The stamp of the latest read of the stored marks: only a read sent after a save's answer was
    // lost tells what became of it.
    quint64 marksRead = 0;
    // A save whose answer has not come yet, the marks it carries, and whether the editor closes
    // once the server confirms it.
    bool savePending = false;
    QStringList pendingMarks;
    bool closeAfterSave = false;
};
