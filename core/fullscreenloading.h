#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;

// A busy overlay laid over one widget: a dark translucent layer with a small card that spins,
// shows a message and, when asked, a give-up button. At most one overlay per covered widget;
// the registry lets code that did not create an overlay find it, change it and dismiss it.
class FullScreenLoading : public QWidget
{
    Q_OBJECT
public:
    enum LoadingState { Loading = 0, Success = 1, Failed = 2 };

    explicit FullScreenLoading(QWidget *parent = nullptr);
    ~FullScreenLoading() override;

    using QWidget::show;
    static FullScreenLoading *show(QWidget *parent, const QString &message);
    static FullScreenLoading *showCancellable(
        QWidget *parent, const QString &message, const QString &cancelText);
    static FullScreenLoading *getInstance(QWidget *parent);

    void setMessage(const QString &message);
    void setCancelButtonText(const QString &text);
    void setCancelButtonVisible(bool visible);
    void changeState(LoadingState state, const QString &message);
    void showSuccess(const QString &message, int autoCloseMs);
    void showFailed(const QString &message, int autoCloseMs);
    void dismiss();

    LoadingState state() const { return m_state; }
    QString message() const;

signals:
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();
    void centerContent();
    void startLoadingAnimation();
    void stopLoadingAnimation();
    void updateIcon();
    void playShowAnimation();
    void playStateChangeAnimation();
    void playDismissAnimation();
    void onCancelClicked();
    void onParentDestroyed();
    void unregister();
    void paintIcon();
    void showFinalState(LoadingState state, const QString &message, int autoCloseMs);
    QRect fullCardRect() const;

    LoadingState m_state = Loading;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QWidget *m_contentWidget = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer *m_animationTimer = nullptr;
    int m_rotationAngle = 0;
    QTimer *m_autoCloseTimer = nullptr;
    QPropertyAnimation *m_fadeAnimation = nullptr;
    QPropertyAnimation *m_scaleAnimation = nullptr;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;

    static QMap<QWidget *, FullScreenLoading *> s_instances;
};
