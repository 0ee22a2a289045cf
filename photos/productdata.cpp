/*
 * Holds the shared goods state of the opened order and derives from m_products: the printed
 * subset, the one-shot list of changed photos, and the "用" marks that link each photo to line
 * positions. useMarks and photosWithStaleMarks build marks the same way, so the two always agree.
 */
#include "photos/productdata.h"

#include "photos/imagedata.h"

#include <QHash>

QList<Product> ProductData::m_products;
QList<Product> ProductData::m_printProducts;
QString ProductData::all_product_requirement;
QString ProductData::product_urgentdate;
QString ProductData::product_urgentTime;
QStringList ProductData::m_changedPhotos;
QString ProductData::oid;
int ProductData::replaceType = 0;
QString ProductData::localOrderPath;
QSet<QString> ProductData::useImages;

void ProductData::refillPrintProducts()
{
    // Cleared first so that repeated calls do not duplicate lines.
    m_printProducts.clear();
    for (const Product &product : qAsConst(m_products)) {
        if (product.isPrint)
            m_printProducts.append(product);
    }
}

QStringList ProductData::takeChangedPhotos()
{
    QStringList changed;
    // The swap hands over the list and leaves m_changedPhotos empty in one step.
    changed.swap(m_changedPhotos);
    return changed;
}

QString ProductData::useMarks(const QString &name)
{
    QString marks;
    for (int k = 0; k < m_products.size(); ++k) {
        // A line that lists the photo twice uses it twice: each listing is a mark.
        const int uses = m_products.at(k).picpath.count(name);
        for (int use = 0; use < uses; ++use)
            marks += QStringLiteral("用") + QString::number(k + 1);
    }
    return marks;
}

QStringList ProductData::photosWithStaleMarks()
{
    QHash<QString, QString> marks;
    for (int k = 0; k < m_products.size(); ++k) {
        const QString mark = QStringLiteral("用") + QString::number(k + 1);
        for (const QString &name : m_products.at(k).picpath)
            marks[name] += mark;
    }
    QStringList stale;
    for (const Image &photo : qAsConst(ImageData::getInstance()->GetSeletedImages())) {
        // A photo in no line compares against an empty mark, so it is stale only if it still
        // carries a mark.
        if (photo.getProductId() != marks.value(photo.GetImageName()))
            stale.append(photo.GetImageName());
    }
    return stale;
}
