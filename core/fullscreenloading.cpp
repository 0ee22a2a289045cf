/*
 * Covers a parent widget with a translucent overlay holding a centred white card: a spinning arc,
 * a message and an optional cancel button. The card can turn into a tick or a cross before the
 * overlay fades away. s_instances keeps one overlay per parent, and show reuses it. unregister
 * drops the entry on dismissal, on destruction and when the parent goes. A timer advances an angle
 * that the icon label's filtered paint event draws. An opacity animation fades the overlay in, and
 * with deleteLater connected to its finished signal it fades the overlay out and deletes it.
 */
#include "core/fullscreenloading.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Parent to overlay. Only overlays with a parent are entered.
QMap<QWidget *, FullScreenLoading *> FullScreenLoading::s_instances;

namespace
{
constexpr int CardSize = 120;
// Card height while the cancel button shows. The width stays CardSize.
constexpr int CardHeightWithButton = 150;
constexpr int IconSize = 50;
constexpr int TurnIntervalMs = 30;
// 10 degrees every 30 ms is a full turn in 36 steps, about 1.08 s.
constexpr int TurnStepDegrees = 10;
constexpr int FadeMs = 200;
constexpr int GrowMs = 300;
constexpr int SpringMs = 400;
} // namespace

FullScreenLoading::FullScreenLoading(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
    if (parent) {
        // Covers the parent as it is now; later resizes of the parent are not followed.
        setGeometry(parent->rect());
        // With this as context, the connection is dropped if the overlay goes first.
        connect(parent, &QObject::destroyed, this, &FullScreenLoading::onParentDestroyed);
    }
}

FullScreenLoading::~FullScreenLoading()
{
    // Unregistering here keeps the map from pointing at a deleted overlay, whichever way it ends.
    stopLoadingAnimation();
    unregister();
}

void FullScreenLoading::unregister()
{
    // Looked up by value: while the parent is being destroyed it may already be half gone.
    QWidget *covered = s_instances.key(this, nullptr);
    if (covered)
        s_instances.remove(covered);
}

void FullScreenLoading::setupUI()
{
    // A plain QWidget paints a stylesheet background only with this attribute. Alpha 100 of 255
    // leaves the parent visible beneath.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 100);"));

    m_contentWidget = new QWidget(this);
    m_contentWidget->setFixedSize(CardSize, CardSize);
    m_contentWidget->setStyleSheet(QStringLiteral("background-color: white;border-radius: 10px;"));
    auto *layout = new QVBoxLayout(m_contentWidget);
    // The card keeps its size: with less room above and below, a message of two lines fits between
    // the arc and the button.
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(4);

    m_iconLabel = new QLabel(m_contentWidget);
    m_iconLabel->setFixedSize(IconSize, IconSize);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(m_iconLabel, 0, Qt::AlignHCenter);

    m_messageLabel = new QLabel(QStringLiteral("加载中..."), m_contentWidget);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setStyleSheet(QStringLiteral("color: #333333;font-size: 14px;background: transparent;"));
    layout->addWidget(m_messageLabel);

    m_cancelButton = new QPushButton(QStringLiteral("取消"), m_contentWidget);
    m_cancelButton->setFixedSize(70, 28);
    m_cancelButton->setStyleSheet(
        QStringLiteral("QPushButton {  background-color: #f0f0f0;  border: 1px solid #dcdfe6;"
                       "  border-radius: 4px;  color: #606266;  font-size: 12px;}"
                       "QPushButton:hover {  background-color: #e6e6e6;  border-color: "
                       "#c0c4cc;}QPushButton:pressed {  background-color: #d9d9d9;}"));
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    // Shown only through setCancelButtonVisible.
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &FullScreenLoading::onCancelClicked);

    // Invisible until the fade-in runs.
    m_opacityEffect = new QGraphicsOpacityEffect(this);
    m_opacityEffect->setOpacity(0.0);
    setGraphicsEffect(m_opacityEffect);

    m_fadeAnimation = new QPropertyAnimation(m_opacityEffect, "opacity", this);
    m_fadeAnimation->setDuration(FadeMs);
    m_fadeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_scaleAnimation = new QPropertyAnimation(m_contentWidget, "geometry", this);
    m_scaleAnimation->setDuration(GrowMs);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutBack);

    // The overlay paints the label's content itself in eventFilter.
    m_iconLabel->installEventFilter(this);

    m_animationTimer = new QTimer(this);
    connect(m_animationTimer, &QTimer::timeout, this, [this] {
        // Wraps at 360: 350 plus 10 gives 0.
        m_rotationAngle = (m_rotationAngle + TurnStepDegrees) % 360;
        m_iconLabel->update();
    });
    m_autoCloseTimer = new QTimer(this);
    m_autoCloseTimer->setSingleShot(true);
    // The auto-close fades out without unregistering. The overlay stays findable while fading, so
    // show can bring it back, and its destructor removes it.
    connect(m_autoCloseTimer, &QTimer::timeout, this, &FullScreenLoading::playDismissAnimation);

    centerContent();
}

FullScreenLoading *FullScreenLoading::show(QWidget *parent, const QString &message)
{
    FullScreenLoading *overlay = getInstance(parent);
    if (overlay) {
        overlay->setMessage(message);
        overlay->raise();
        // A success or failure that is closing by itself would take the overlay away under the
        // caller who has just asked for it again: keep it and fade it back in instead.
        overlay->m_autoCloseTimer->stop();
        // A fade-out is a running fade whose end value is 0.
        const bool fadingOut = overlay->m_fadeAnimation->state() == QAbstractAnimation::Running
            && overlay->m_fadeAnimation->endValue().toDouble() == 0.0;
        if (!overlay->isVisible() || fadingOut) {
            // Qualified to reach the widget's own show, which this class's static show hides.
            overlay->QWidget::show();
            // Also disconnects deleteLater from the fade, so the fade-back does not delete the
            // overlay.
            overlay->playShowAnimation();
        }
        // A success or failure icon is turned back into the spinner.
        if (overlay->m_state != Loading) {
            overlay->m_state = Loading;
            overlay->startLoadingAnimation();
        }
        return overlay;
    }

    overlay = new FullScreenLoading(parent);
    overlay->m_messageLabel->setText(message);
    overlay->raise();
    overlay->QWidget::show();
    overlay->startLoadingAnimation();
    overlay->playShowAnimation();
    // A parentless overlay is never registered, so each call with a null parent makes a new one.
    if (parent)
        s_instances.insert(parent, overlay);
    return overlay;
}

FullScreenLoading *FullScreenLoading::showCancellable(
    QWidget *parent, const QString &message, const QString &cancelText)
{
    // On a reused overlay, the text and the button are applied as well.
    FullScreenLoading *overlay = show(parent, message);
    overlay->setCancelButtonText(cancelText);
    overlay->setCancelButtonVisible(true);
    return overlay;
}

FullScreenLoading *FullScreenLoading::getInstance(QWidget *parent)
{
    if (!parent)
        return nullptr;
    return s_instances.value(parent, nullptr);
}

void FullScreenLoading::setMessage(const QString &message)
{
    m_messageLabel->setText(message);
}

QString FullScreenLoading::message() const
{
    return m_messageLabel->text();
}

void FullScreenLoading::setCancelButtonText(const QString &text)
{
    m_cancelButton->setText(text);
}

void FullScreenLoading::setCancelButtonVisible(bool visible)
{
    m_cancelButton->setVisible(visible);
    // The card grows from 120 to 150 pixels high to make room for the button, then is centred
    // again.
    m_contentWidget->setFixedSize(CardSize, visible ? CardHeightWithButton : CardSize);
    centerContent();
}

void FullScreenLoading::centerContent()
{
    // A parentless overlay leaves the card where it is.
    if (!m_contentWidget || !parentWidget())
        return;
    // On an 800 by 600 overlay, a 120 square card goes to (340, 240).
    m_contentWidget->move(
        (width() - m_contentWidget->width()) / 2, (height() - m_contentWidget->height()) / 2);
}

void FullScreenLoading::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centerContent();
}

void FullScreenLoading::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}

void FullScreenLoading::startLoadingAnimation()
{
    m_rotationAngle = 0;
    // Restarts from angle 0. Starting an active timer restarts it.
    m_animationTimer->start(TurnIntervalMs);
}

void FullScreenLoading::stopLoadingAnimation()
{
    if (m_animationTimer && m_animationTimer->isActive())
        m_animationTimer->stop();
}

void FullScreenLoading::updateIcon()
{
    m_iconLabel->update();
}

bool FullScreenLoading::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_iconLabel && event->type() == QEvent::Paint) {
        paintIcon();
        // Returning true stops the label's own painting, so only the drawn icon appears.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FullScreenLoading::paintIcon()
{
    QPainter painter(m_iconLabel);
    painter.setRenderHint(QPainter::Antialiasing);
    const int s = m_iconLabel->width();
    const int c = s / 2;
    QPen pen;
    pen.setWidth(3);
    pen.setCapStyle(Qt::RoundCap);

    switch (m_state) {
    case Loading: {
        painter.save();
        painter.translate(c, c);
        painter.rotate(m_rotationAngle);
        pen.setColor(QColor(QStringLiteral("#409EFF")));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // With a 50 pixel label, r is 17. Qt measures arcs in sixteenths of a degree, so 270 * 16
        // draws three quarters of a circle, and the gap shows the rotation.
        const int r = int(s * 0.35);
        painter.drawArc(QRect(-r, -r, 2 * r, 2 * r), 0, 270 * 16);
        painter.restore();
        break;
    }
    case Success: {
        pen.setColor(QColor(QStringLiteral("#67C23A")));
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath tick;
        // In label coordinates: for s = 50 the points are (12.5, 25), (22.5, 35) and (37.5, 15).
        tick.moveTo(0.25 * s, 0.5 * s);
        tick.lineTo(0.45 * s, 0.7 * s);
        tick.lineTo(0.75 * s, 0.3 * s);
        painter.drawPath(tick);
        break;
    }
    case Failed: {
        pen.setColor(QColor(QStringLiteral("#F56C6C")));
        painter.setPen(pen);
        // For s = 50 the cross runs between 15 and 35 on each axis.
        const int a = int(0.3 * s);
        const int b = int(0.7 * s);
        painter.drawLine(a, a, b, b);
        painter.drawLine(b, a, a, b);
        break;
    }
    }
}

QRect FullScreenLoading::fullCardRect() const
{
    // Taken from the constants, not the card's current size, and centred in the overlay.
    return QRect((width() - CardSize) / 2, (height() - CardSize) / 2, CardSize, CardSize);
}

void FullScreenLoading::playShowAnimation()
{
    const QRect full = fullCardRect();
    // A 60 pixel square offset by 30, a quarter of CardSize, shares the full card's centre, so the
    // card grows outward from the middle.
    const QRect half(full.x() + 30, full.y() + 30, CardSize / 2, CardSize / 2);
    m_contentWidget->setGeometry(half);
    m_scaleAnimation->stop();
    m_scaleAnimation->setStartValue(half);
    m_scaleAnimation->setEndValue(full);
    m_scaleAnimation->start();

    m_fadeAnimation->stop();
    // A fade-out in flight may have connected deleteLater. Removing it keeps the fade-in from
    // deleting the overlay.
    disconnect(m_fadeAnimation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    m_fadeAnimation->start();
}

void FullScreenLoading::changeState(LoadingState state, const QString &message)
{
    stopLoadingAnimation();
    m_state = state;
    setMessage(message);
    updateIcon();
    playStateChangeAnimation();
}

void FullScreenLoading::playStateChangeAnimation()
{
    const QRect full = fullCardRect();
    m_scaleAnimation->stop();
    // Shared with the show animation: what is set here stays in force for later runs.
    m_scaleAnimation->setDuration(SpringMs);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutElastic);
    m_scaleAnimation->setStartValue(full);
    // Halfway through, the card shrinks 5 pixels on every side, from 120 to 110, then springs
    // back.
    m_scaleAnimation->setKeyValueAt(0.5, full.adjusted(5, 5, -5, -5));
    m_scaleAnimation->setEndValue(full);
    m_scaleAnimation->start();
    update();
    m_iconLabel->update();
}

void FullScreenLoading::showFinalState(LoadingState state, const QString &message, int autoCloseMs)
{
    // A parentless overlay ignores final states.
    if (!parentWidget())
        return;
    if (m_autoCloseTimer->isActive())
        m_autoCloseTimer->stop();
    changeState(state, message);
    // Zero or less keeps the final state up until dismiss is called.
    if (autoCloseMs > 0)
        m_autoCloseTimer->start(autoCloseMs);
}

void FullScreenLoading::showSuccess(const QString &message, int autoCloseMs)
{
    showFinalState(Success, message, autoCloseMs);
}

void FullScreenLoading::showFailed(const QString &message, int autoCloseMs)
{
    showFinalState(Failed, message, autoCloseMs);
}

void FullScreenLoading::onCancelClicked()
{
    emit cancelled();
    // A connected receiver decides what cancelling does. With none, the overlay closes itself.
    if (!isSignalConnected(QMetaMethod::fromSignal(&FullScreenLoading::cancelled)))
        dismiss();
}

void FullScreenLoading::dismiss()
{
    stopLoadingAnimation();
    // Unregistered before the fade, so a show during the fade makes a new overlay instead of
    // reviving this one.
    unregister();
    playDismissAnimation();
}

void FullScreenLoading::playDismissAnimation()
{
    m_fadeAnimation->stop();
    // Starts from the current opacity, so a dismissal during the fade-in does not jump to full.
    m_fadeAnimation->setStartValue(m_opacityEffect->opacity());
    m_fadeAnimation->setEndValue(0.0);
    m_fadeAnimation->setDuration(FadeMs);
    connect(
        m_fadeAnimation, &QPropertyAnimation::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    m_fadeAnimation->start();
}

void FullScreenLoading::onParentDestroyed()
{
    // Drops the entry keyed by the parent that is being destroyed.
    unregister();
    deleteLater();
}
