#include "selection/addfrontdlg.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/unconfirmedchanges.h"
#include "photos/imagefilewriter.h"
#include "resources/resources.h"
#include "selection/finishedphoto.h"
#include "selection/markstring.h"
#include "selection/mkmarkedit.h"
#include "selection/mkmarker.h"
#include "selection/selectionlogging.h"

#include "ui_addfrontdlg.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{
const UnconfirmedChanges::Kind kMarks = UnconfirmedChanges::Kind::Marks;
} // namespace

// Sized by the screen it opens on; the whole desktop may span several screens.
addFrontDlg::addFrontDlg(QWidget *parent)
    : addFrontDlg(QGuiApplication::primaryScreen()->geometry().size(), parent)
{
}

addFrontDlg::addFrontDlg(const QSize &screen, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::addFrontDlg)
{
    // A save under way decides: closed meanwhile (Escape included), the editor goes once the
    // server has confirmed the save, and stays open when it has not.
    PostGuard *guard = PostGuard::of(this);
    guard->setWord(QStringLiteral("正在保存，保存成功后关闭"));
    connect(guard, &PostGuard::closeRefused, this, [this] { closeAfterSave = true; });
    initResources();
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("调修要求"));
    ui->label->setAlignment(Qt::AlignCenter);
    const QSize size = editorSize(screen);
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    initMark();
}

QSize addFrontDlg::editorSize(const QSize &screen)
{
    return QSize(int(screen.width() * 0.8), int(screen.height() * 0.8));
}

addFrontDlg::~addFrontDlg()
{
    delete ui;
}

void addFrontDlg::initMark()
{
    toolBar = new QToolBar(QStringLiteral("工具"), ui->groupBox);
    squareAction
        = toolBar->addAction(QIcon(QStringLiteral(":/toolIcon/Image/toolIcons/square.png")), QString());
    squareAction->setObjectName(QStringLiteral("square"));
    ellipseAction
        = toolBar->addAction(QIcon(QStringLiteral(":/toolIcon/Image/toolIcons/ellipse.png")), QString());
    ellipseAction->setObjectName(QStringLiteral("ellipse"));
    toolBar->addSeparator();
    connect(squareAction, &QAction::triggered, this, &addFrontDlg::createMarkerAction);
    connect(ellipseAction, &QAction::triggered, this, &addFrontDlg::createMarkerAction);

    colorGroup = new QActionGroup(this);
    colorGroup->setExclusive(true);
    for (const char *name : { "red", "green", "blue", "yellow", "orange" }) {
        const QString colour = QString::fromLatin1(name);
        QAction *action = toolBar->addAction(
            QIcon(QStringLiteral(":/toolIcon/Image/toolIcons/%1.png").arg(colour)), QString());
        action->setObjectName(colour);
        action->setCheckable(true);
        action->setChecked(colour == colorName);
        colorGroup->addAction(action);
        connect(action, &QAction::triggered, this, &addFrontDlg::checkColorAction);
    }

    auto *line = new QFrame(ui->groupBox);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    toolLayout = new QVBoxLayout(ui->groupBox);
    toolLayout->addWidget(toolBar);
    toolLayout->addWidget(line);
    toolLayout->addStretch(2);
}

void addFrontDlg::setData(QImage image, QString name)
{
    picName = name;
    if (!image.isNull()) {
        const QImage fitted = image.scaled(
            ui->label->width(), ui->label->height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ui->label->setPixmap(QPixmap::fromImage(fitted));
        picRect = QRect((ui->label->width() - fitted.width()) / 2,
            (ui->label->height() - fitted.height()) / 2, fitted.width(), fitted.height());
        photoImage = image;
    }
    frame = markFrame();
    httpGetMarks();
}

QByteArray addFrontDlg::marksQueryBody() const
{
    return FormBody::withLeadingAmpersand()
        .add("order_photo_id", Config::order_id)
        .add("companyid", Config::super_id)
        .add("picname", picName)
        .add("order_sample_infoid", Config::order_sample_infoid);
}

void addFrontDlg::httpGetMarks()
{
    HttpRequest *request
        = HttpRequest::startNetRequest(Config::url_get_imgMarks, marksQueryBody(), false, this);
    // The stored marks are also the look at the server after a save of this photo whose answer
    // was lost.
    const quint64 read = UnconfirmedChanges::lookupStamp();
    marksRead = read;
    connect(request, &HttpRequest::netSuccessInfo, this, &addFrontDlg::replyGetMarks);
    // Nothing is made or saved before the stored marks are in: a save would replace them with
    // what the editor shows, and a new mark could take a number already given out. The request
    // object goes once its reply, good or bad, has been handled.
    marksLoaded = false;
    setToolsEnabled(false);
    connect(request, &QObject::destroyed, this, [this, read] {
        if (!marksLoaded && marksRead == read)
            marksQueryFailed();
    });
}

void addFrontDlg::replyGetMarks(QJsonObject jsonInfo)
{
    // "code" is not needed to read the marks, but a refusal spelled out means none were read.
    const QString code = FormPost::text(jsonInfo, QStringLiteral("code"));
    if (!code.isEmpty() && code != QLatin1String("1"))
        return;
    const std::optional<QJsonArray> marks = FormPost::arrayAt(jsonInfo, { QStringLiteral("mark") });
    for (const QJsonValue &mark : marks.value_or(QJsonArray()))
        readMarkFromStr(mark.isString() ? mark.toString() : QString());
    freeNums = readMarkDelLst(usedNums);
    marksLoaded = true;
    setToolsEnabled(true);
    if (!UnconfirmedChanges::isOpen(kMarks, picName))
        return;
    if (marks)
        UnconfirmedChanges::settle(kMarks, marksRead, picName);
    else
        openedMarksCannotTell();
}

void addFrontDlg::openedMarksCannotTell()
{
    // Looking again reads what nothing was read of, so nothing shown is read twice. Nothing goes out
    // from here, whatever the answer: 保存 asks the server first.
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("标注"), [this] { httpGetMarks(); }, nullptr);
}

void addFrontDlg::marksQueryFailed()
{
    MessageBox::information(nullptr, QStringLiteral("提示"),
        QStringLiteral("已有标注未能读取，为免覆盖已有标注，现在不能添加或保存标注，请关闭后重新打开。"));
}

QStringList addFrontDlg::readMarkFromStr(QString mark)
{
    if (mark.isEmpty())
        return usedNums;
    const std::optional<MarkString> parsed = MarkString::parse(mark);
    if (!parsed) {
        qCWarning(lcSelection) << "标注格式无法识别，已跳过:" << mark;
        return usedNums;
    }
    usedNums.append(QString::number(parsed->number));
    maxMarkNum = qMax(maxMarkNum, parsed->number);

    auto *marker = new MkMarker(parsed->number, MkMarker::ShapeEnum(parsed->shape), parsed->color, ui->label);
    placeMarker(marker,
        QRect(parsed->rect.x(), parsed->rect.y(), qMax(0, parsed->rect.width()),
            qMax(0, parsed->rect.height())));
    marker->show();
    connect(marker, &MkMarker::selectedSgl, this, &addFrontDlg::selectedMarker);

    auto *edit = new MkMarkEdit(parsed->number, marker, ui->groupBox);
    edit->setEditText(parsed->text);
    ++loadRowIndex;
    insertRow(edit);
    markEdits.append(edit);
    // Connected only now, so that filling the text leaves the editor unchanged.
    connectRow(edit);
    return usedNums;
}

QStringList addFrontDlg::readMarkDelLst(QStringList used)
{
    QStringList free;
    const int highest = qMin(maxMarkNum, MarkString::maxNumber);
    for (int number = 1; number <= highest; ++number)
        free.append(QString::number(number));
    for (const QString &number : qAsConst(used))
        free.removeOne(number);
    return free;
}

void addFrontDlg::createMarkerAction()
{
    if (freeNums.isEmpty() && maxMarkNum >= MarkString::maxNumber) {
        MessageBox::information(nullptr, QStringLiteral("提示"),
            QStringLiteral("最多只能添加%1个标注").arg(MarkString::maxNumber));
        return;
    }
    isSaved = false;
    int number = 0;
    if (freeNums.isEmpty())
        number = ++maxMarkNum;
    else
        number = freeNums.takeFirst().toInt();

    const bool square = sender() && sender()->objectName() == QLatin1String("square");
    auto *marker = new MkMarker(
        number, square ? MkMarker::Rectangle : MkMarker::Ellipse, QColor(colorName), ui->label);
    const QSize label = shownFrame().referenceLabel();
    placeMarker(marker,
        QRect(QPoint(label.width() / 2, label.height() / 2), square ? QSize(140, 95) : QSize(160, 80)));
    marker->show();
    connect(marker, &MkMarker::selectedSgl, this, &addFrontDlg::selectedMarker);

    auto *edit = new MkMarkEdit(number, marker, ui->groupBox);
    insertRow(edit);
    markEdits.append(edit);
    connectRow(edit);
}

MarkFrame addFrontDlg::markFrame() const
{
    return MarkFrame(photoImage.size(), ui->label->size(), MarkFrame::referenceLabelSize);
}

const MarkFrame &addFrontDlg::shownFrame()
{
    // Marks given before any photo lie in the frame of the label alone.
    if (!frame.isValid())
        frame = markFrame();
    return frame;
}

void addFrontDlg::placeMarker(MkMarker *marker, const QRect &stored)
{
    const QRect shown = shownFrame().toShown(stored);
    if (frame.isValid())
        marker->setViewScale(qreal(frame.shownPhoto().width()) / frame.storedPhoto().width());
    marker->setGeometry(shown);
    placements.insert(marker, { stored, shown });
}

QRect addFrontDlg::storedRect(const MkMarker *marker) const
{
    const auto placed = placements.constFind(marker);
    if (placed != placements.cend() && placed->shown == marker->geometry())
        return placed->stored;
    return frame.toStored(marker->geometry());
}

void addFrontDlg::insertRow(MkMarkEdit *edit)
{
    // Rows stand in number order between the line and the closing stretch.
    int at = 2;
    while (at < toolLayout->count() - 1) {
        auto *row = qobject_cast<MkMarkEdit *>(toolLayout->itemAt(at)->widget());
        if (row && row->getNum() > edit->getNum())
            break;
        ++at;
    }
    toolLayout->insertWidget(at, edit);
    edit->show();
}

void addFrontDlg::connectRow(MkMarkEdit *edit)
{
    connect(edit, &MkMarkEdit::delEditSgl, this, &addFrontDlg::delMarkerSlot);
    connect(edit, &MkMarkEdit::editTextChanged, this, &addFrontDlg::editTextChangedSlot);
}

void addFrontDlg::checkColorAction()
{
    if (sender())
        colorName = sender()->objectName();
}

void addFrontDlg::selectedMarker()
{
    auto *marker = qobject_cast<MkMarker *>(sender());
    if (!marker)
        return;
    isSaved = false;
    if (currentMarker)
        currentMarker->setIsSelect(false);
    currentMarker = marker;
    currentMarker->setIsSelect(true);
}

void addFrontDlg::delMarkerSlot(MkMarkEdit *edit)
{
    // A second press before the row is gone must not free its number twice.
    if (!markEdits.removeOne(edit))
        return;
    isSaved = false;
    toolLayout->removeWidget(edit);
    edit->hide();
    edit->deleteLater();
    MkMarker *marker = edit->getMarker();
    if (marker == currentMarker)
        currentMarker = nullptr;
    placements.remove(marker);
    marker->hide();
    marker->deleteLater();
    freeNums.append(QString::number(edit->getNum()));
    freeNums.sort(Qt::CaseSensitive);
}

void addFrontDlg::editTextChangedSlot()
{
    isSaved = false;
}

void addFrontDlg::on_pushButton_clicked()
{
    if (!marksLoaded)
        return;
    // A save of this photo whose answer was lost may be on the server: it is asked first.
    if (UnconfirmedChanges::isOpen(kMarks, picName)) {
        checkSavedMarks(true);
        return;
    }
    saveNow();
}

void addFrontDlg::saveNow()
{
    isSaved = true;
    writeMarksPicture();
    httpPostMarkData(markStrings());
}

void addFrontDlg::on_pushButton_2_clicked()
{
    close();
}

QString addFrontDlg::marksPicturePath() const
{
    return DirServer::getMarkerPath() + picName;
}

void addFrontDlg::writeMarksPicture()
{
    if (photoImage.isNull() || !frame.isValid() || picName.isEmpty())
        return;
    // Neither a folder that cannot be made nor a picture that cannot be written stops the save.
    FileOperation::makeDir(DirServer::getMarkerPath());
    if (!ImageFileWriter::write(marksPicture(), marksPicturePath(), 100))
        qCWarning(lcSelection) << "标注图片未能写入" << marksPicturePath();
}

// The photo at the size of the reference frame, each marker drawn over it as large as it is stored,
// at its stored place: the picture a 1920 x 1080 screen at 100 % saves, whatever screen, DPI or
// scaling the marks are saved on. Nothing is taken from the screen, where the markers are scaled.
QImage addFrontDlg::marksPicture() const
{
    const QRect target = frame.storedPhoto();
    const QImage fitted = photoImage.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage picture(target.size(), QImage::Format_RGB32);
    picture.fill(ui->label->palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawImage(0, 0, fitted);
    painter.translate(-target.topLeft());
    // The label's children in their stacking order, as the screen shows them.
    for (QObject *child : ui->label->children()) {
        auto *marker = qobject_cast<MkMarker *>(child);
        if (marker && !marker->isHidden())
            marker->renderAsStored(&painter, storedRect(marker));
    }
    return picture;
}

QStringList addFrontDlg::markStrings() const
{
    QStringList marks;
    for (MkMarkEdit *edit : markEdits) {
        const MkMarker *marker = edit->getMarker();
        MarkString mark;
        mark.rect = storedRect(marker);
        mark.shape = marker->getShapeEn();
        mark.number = edit->getNum();
        mark.color = marker->getMarkColor();
        mark.text = edit->getEditText();
        const int at = mark.number - 1;
        if (at >= marks.size())
            marks.append(mark.toString());
        else
            marks.insert(qMax(0, at), mark.toString());
    }
    return marks;
}

void addFrontDlg::httpPostMarkData(QStringList marks)
{
    const QByteArray array = QJsonDocument(QJsonArray::fromStringList(marks)).toJson(QJsonDocument::Indented);
    const QByteArray body = FormBody::withLeadingAmpersand()
                                .add("order_photo_id", Config::order_id)
                                .add("mark", array)
                                .add("picname", picName)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_post_imgMarks, body, true, this);
    PostGuard::hold(this, request);
    savePending = true;
    pendingMarks = marks;
    ui->pushButton->setEnabled(false);
    // The save may have been stored all the same: the server is asked what it holds, and the marks
    // are not sent again before that is known. The editor stays open meanwhile, as it does for the
    // save. The server's own answer tells what became of these marks, and of any save before them.
    UnconfirmedChanges::track(
        this, request, kMarks, body, picName, marks, [this] { checkSavedMarks(false); });
    connect(request, &HttpRequest::netSuccessInfo, this, &addFrontDlg::replyPostMarks);
    connect(request, &HttpRequest::netErrorInfo, this, [this, request] {
        if (!request->answerLost())
            saveFailed();
    });
    // A reply that is JSON but no object reaches neither slot: the request just goes.
    connect(request, &QObject::destroyed, this, [this] {
        if (savePending)
            saveFailed();
    });
}

void addFrontDlg::replyPostMarks(QJsonObject jsonInfo)
{
    if (!FormPost::isSuccess(jsonInfo)) {
        saveFailed();
        return;
    }
    savePending = false;
    saveConfirmed();
}

void addFrontDlg::saveConfirmed()
{
    ui->pushButton->setEnabled(true);
    MessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("保存成功"));
    if (pendingMarks.isEmpty() && FileOperation::isFileExist(marksPicturePath()))
        FileOperation::removeFile(marksPicturePath());
    applyRequirementText(pendingMarks.size());
    if (closeAfterSave)
        close();
}

void addFrontDlg::checkSavedMarks(bool press)
{
    savePending = false;
    // Nothing is made or saved while the server's marks are asked for.
    marksLoaded = false;
    setToolsEnabled(false);
    const quint64 read = UnconfirmedChanges::lookupStamp();
    marksRead = read;
    HttpRequest *request
        = HttpRequest::startNetRequest(Config::url_get_imgMarks, marksQueryBody(), false, this);
    PostGuard::hold(this, request);
    connect(request, &HttpRequest::netSuccessInfo, this,
        [this, read, press](const QJsonObject &reply) { replyCheckMarks(reply, read, press); });
    // Refused, garbled or lost on the way: what the server holds cannot be told. The question waits
    // until the request has gone.
    connect(request, &QObject::destroyed, this, [this, read, press] {
        if (!marksLoaded && marksRead == read)
            QTimer::singleShot(0, this, [this, press] { savedMarksCannotTell(press); });
    });
}

void addFrontDlg::replyCheckMarks(const QJsonObject &jsonInfo, quint64 read, bool press)
{
    const QString code = FormPost::text(jsonInfo, QStringLiteral("code"));
    if (!code.isEmpty() && code != QLatin1String("1"))
        return;
    // Only the photo's marks tell, and only when asked for after the save was lost.
    const std::optional<QJsonArray> marks = FormPost::arrayAt(jsonInfo, { QStringLiteral("mark") });
    const std::optional<UnconfirmedChanges::Change> lost = UnconfirmedChanges::find(kMarks, picName);
    if (!marks || (lost && !UnconfirmedChanges::settle(kMarks, read, picName)))
        return;
    marksLoaded = true;
    setToolsEnabled(true);
    QStringList held;
    for (const QJsonValue &mark : *marks)
        held.append(mark.toString());
    if (press) {
        // Known now: the marks shown are on the server already, or they go.
        if (held == markStrings()) {
            pendingMarks = held;
            saveConfirmed();
        } else {
            saveNow();
        }
        return;
    }
    // The server holds what was sent: saved. Anything else: the save did not reach it, and the marks
    // shown may be sent again.
    if (held == (lost ? lost->seen.toStringList() : pendingMarks))
        saveConfirmed();
    else
        saveFailed();
}

void addFrontDlg::savedMarksCannotTell(bool press)
{
    marksLoaded = true;
    setToolsEnabled(true);
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("标注"), [this, press] { checkSavedMarks(press); },
        [this] {
            // The same marks are put in place again, or newer ones; what was unknown of the earlier
            // save goes as this one goes out.
            saveNow();
        },
        [this] {
            closeAfterSave = false;
            // The marks may not be on the server: closing asks, and 保存 asks the server first.
            isSaved = false;
        });
}

void addFrontDlg::saveFailed()
{
    savePending = false;
    closeAfterSave = false;
    // The server may not hold these marks: closing asks again rather than dropping them.
    isSaved = false;
    ui->pushButton->setEnabled(true);
    MessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("保存失败，请重新保存！"));
}

QString addFrontDlg::requirementText(int markCount)
{
    return markCount > 0 ? QStringLiteral("已有%1个标注").arg(markCount) : QString();
}

void addFrontDlg::applyRequirementText(int markCount)
{
    // The editor belongs to the photo it was opened for: that photo gets the text, looked up by
    // name in case the library's position moved meanwhile.
    const QString text = requirementText(markCount);
    if (FinishedPhoto::edit(picName, [&text](Image &photo) { photo.SetStrneed(text); }))
        emit sendNeedMessage();
}

void addFrontDlg::setToolsEnabled(bool enabled)
{
    squareAction->setEnabled(enabled);
    ellipseAction->setEnabled(enabled);
    ui->pushButton->setEnabled(enabled && !savePending);
}

void addFrontDlg::closeEvent(QCloseEvent *event)
{
    if (!isSaved && marksLoaded
        && MessageBox::question(
               this, QStringLiteral("调修要求"), QStringLiteral("标注内容已经发生变化，是否保存？"))
            == QMessageBox::Yes) {
        closeAfterSave = true;
        on_pushButton_clicked();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
