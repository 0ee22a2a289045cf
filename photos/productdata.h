#pragma once

#include "photos/product.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The goods state of the opened order shared by the windows. Static members only; each is
// overwritten by its writer for the next order and never reset as a whole. GUI thread only.
class ProductData
{
public:
    ProductData() = default;

    static QList<Product> m_products;
    static QList<Product> m_printProducts;
    static QString all_product_requirement;
    static QString product_urgentdate;
    static QString product_urgentTime;
    static QStringList m_changedPhotos;
    static QString oid;
    static int replaceType;
    static QString localOrderPath;
    static QSet<QString> useImages;

    // Refills the printed lines: every line of m_products flagged isPrint, in the same order.
    static void refillPrintProducts();
    // The changed photo names, announced once per goods load: returns them and clears the list.
    static QStringList takeChangedPhotos();
    // The goods-use marks of a photo: "用" and the 1-based position of a line, once for each time
    // the line lists it.
    static QString useMarks(const QString &name);
    // The finished photos of the library whose goods-use marks are not those of m_products.
    static QStringList photosWithStaleMarks();
};
