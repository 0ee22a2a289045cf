#pragma once

#include <QString>

// What a selection-result post reads of the submission window, taken in one go when the post is
// built, so that the checks and the body lists work on plain values.
struct SubmissionForm {
    // The checked radio of a choice group, by its place in the group (未定/未确认 first).
    enum Choice { NoChoice = -1, FirstChoice = 0, SecondChoice = 1, ThirdChoice = 2 };

    // Photo counts, as typed.
    QString boughtRetouch; // 购买精修张数
    QString freeRetouch; // 赠送精修张数
    QString blessing; // 微祝福
    QString idPhotos; // 证件照
    QString sponsored; // 商家赞助
    QString boughtRaw; // 购买毛底张数
    QString compareSelected; // 对比片选中张数
    QString designPages; // 设计版

    // Amounts, as typed.
    QString selectionAmount; // 本次选片金额
    QString currentAmount; // 当消金额
    QString repurchaseAmount; // 复购金额

    // Dates: the held slots, and the texts the date buttons show.
    QString fetchDate;
    QString fetchTimeTxt;
    QString fetchTimeId;
    QString checkBoardDate;
    QString checkBoardTimeId;
    QString preciseRepairDate;
    QString preciseRepairTimeId;
    QString checkBoardButtonText;
    QString preciseRepairButtonText;
    QString microVideoDate; // 微影像日期, the button's text

    int goodType = NoChoice; // 产品类型
    int lookEffect = NoChoice; // 是否看效果
    int retouchViewing = NoChoice; // 看精修方式
    bool partlySelected = false; // 部分选片完成
    bool urgentPhotos = false; // 是否存在加急照片
    bool express = false; // 快递
    QString selectorId; // 选片师, "0" for none

    // Photo names and counts taken when the window opened.
    QString finalPicPaths;
    QString deletePicPaths;
    int rawImageNum = 0;
    int otherImageNum = 0;
    int finalImageNum = 0;
    int deletedImageNum = 0;
    int fineFileNum = 0;

    // The order and the shop.
    bool locked = false;
    int urgencyState = 0; // 0 no urgent goods, 1 all urgent, 2 some
    QString isTwoBuy = QStringLiteral("0");
    QString isWyx = QStringLiteral("0");
};
