#pragma once

#include <QString>

// One time slot of the shop, as its time-field list names it.
class shoptimefield
{
public:
    QString timeTxt;
    QString timeId;
};
