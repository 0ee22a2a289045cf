#pragma once

#include "photos/product.h"

#include <QMetaType>
#include <QString>
#include <QWidget>

#include <optional>

namespace Ui
{
class ProductRequirement;
}

// What one requirement window hands back, with the target it was opened for. A count is present
// only when its field was open for editing and holds a value, so a count the window merely showed
// (or left empty because it does not apply to the line) never overwrites the stored one.
struct ProductRequirementResult {
    enum Target { GoodsLine, WholeOrder };

    Target target = GoodsLine;
    // The order open when the window was filled; a result for another order has nowhere to go.
    QString orderId;
    // The goods line's id (GoodsLine only).
    QString lineId;
    QString requirement;
    std::optional<QString> page;
    std::optional<QString> number;
    std::optional<QString> zhangshu;
    std::optional<QString> addPage;

    // Writes the text and the present counts into the line; the caller has checked the id.
    void applyTo(Product &line) const;
};
Q_DECLARE_METATYPE(ProductRequirementResult)

// The window "制作要求": the production requirement of one goods line with its four counts
// (mode 0), or the requirement text of the whole order (mode 1). It never talks to the server;
// its opener applies and posts what productReq carries. Filled once, shown, and deleted when it
// closes.
class ProductRequirement : public QWidget
{
    Q_OBJECT
public:
    enum Mode { LineMode = 0, OrderMode = 1 };

    explicit ProductRequirement(QWidget *parent = nullptr);
    ~ProductRequirement() override;

    // Fills from a copy of the goods line; the line's id becomes the target.
    void setProData(int mode, Product line);
    // Fills from separate values; lineId names the goods line in mode 0 and is ignored in mode 1.
    void setData(int mode, QString req, QString page, QString number, QString zhangshu, QString goodtypeid,
        QString addPage, bool isPackage, bool isChild, QString lineId);

    int currentMode() const { return mode; }

signals:
    // Once per confirmation, with the target captured when the window was filled.
    void productReq(ProductRequirementResult result);

public slots:
    void on_pushButton_clicked();

private:
    bool beginFill(int mode);
    void fillLine(const QString &req, const QString &page, const QString &number, const QString &zhangshu,
        const QString &goodtypeid, const QString &addPage, bool isPackage, bool isChild);
    void removeCountFields();

    Ui::ProductRequirement *ui;
    int mode = LineMode;
    bool filled = false;
    ProductRequirementResult target;
};
