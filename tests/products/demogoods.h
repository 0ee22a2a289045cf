#pragma once

#include "photos/product.h"

// Goods lines of the demo order, as the product tests and pictures use them.
namespace DemoGoods
{
// The album: category 33, every count set.
inline Product albumLine()
{
    Product line;
    line.id = QStringLiteral("70001");
    line.goodname = QStringLiteral("婚纱水晶相册 30寸");
    line.goodtypeid = QStringLiteral("33");
    line.goodamount = QStringLiteral("1");
    line.goodpnumber = QStringLiteral("30");
    line.p_num = QStringLiteral("4");
    line.goodpagenumber = QStringLiteral("15");
    line.descr = QStringLiteral("封面选用IMG_1001");
    return line;
}

// A sub-item of the frame package: another category, two of them.
inline Product standLine()
{
    Product line;
    line.id = QStringLiteral("70003");
    line.goodname = QStringLiteral("8寸实木摆台");
    line.goodtypeid = QStringLiteral("41");
    line.goodamount = QStringLiteral("2");
    line.isChild = true;
    line.descr = QStringLiteral("一个放IMG_1003，一个放IMG_1010。");
    return line;
}
} // namespace DemoGoods
