/*
 * Tests ProductData's static tables and Product's picture-path parsing with Qt Test. Each case
 * writes the shared static members m_products, m_printProducts and m_changedPhotos directly, so
 * every case sets each table it reads instead of relying on an earlier case. The helper line
 * builds one product row from bar-separated picture names and a print flag.
 */
#include "photos/image.h"
#include "photos/productdata.h"

#include <QtTest>

namespace
{
// Builds the row through setPicpathText, so these rows pass through the same parsing that the
// picpath case checks.
Product line(const QString &picpath, bool print)
{
    Product product;
    product.setPicpathText(picpath);
    product.isPrint = print;
    return product;
}
} // namespace

class TestProductData : public QObject
{
    Q_OBJECT
private slots:
    void picpath_data();
    void picpath();
    void printProducts_data();
    void printProducts();
    void changedPhotosAnnouncedOnce();
    void useMarks();
};

void TestProductData::picpath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Splitting on '|' keeps empty pieces: "a.jpg||b.jpg" gives three names with an empty one in
    // the middle, and a lone bar gives two empty names.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one name") << QStringLiteral("a.jpg") << QStringList { "a.jpg" };
    QTest::newRow("two") << QStringLiteral("a.jpg|b.jpg") << QStringList { "a.jpg", "b.jpg" };
    QTest::newRow("two bars") << QStringLiteral("a.jpg||b.jpg") << QStringList { "a.jpg", "", "b.jpg" };
    QTest::newRow("trailing bar") << QStringLiteral("a.jpg|") << QStringList { "a.jpg", "" };
    QTest::newRow("bar alone") << QStringLiteral("|") << QStringList { "", "" };
}

void TestProductData::picpath()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    Product product;
    product.setPicpathText(text);
    QCOMPARE(product.picpath, names);
    // Empty text leaves an existing list as it is instead of clearing it.
    product.picpath = QStringList { "kept.jpg" };
    product.setPicpathText(QString());
    QCOMPARE(product.picpath, QStringList { "kept.jpg" });
}

void TestProductData::printProducts_data()
{
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("none") << QList<bool> { false, false } << QStringList();
    QTest::newRow("all") << QList<bool> { true, true, true } << QStringList { "0.jpg", "1.jpg", "2.jpg" };
    QTest::newRow("some") << QList<bool> { false, true, false, true } << QStringList { "1.jpg", "3.jpg" };
}

void TestProductData::printProducts()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QStringList, printed);
    // m_products is static and outlives each data row, so it is emptied before this row's products
    // are added.
    ProductData::m_products.clear();
    for (int i = 0; i < flags.size(); ++i)
        ProductData::m_products.append(line(QString::number(i) + QStringLiteral(".jpg"), flags.at(i)));
    // This stale entry must be gone afterwards: refillPrintProducts replaces the list and keeps
    // only rows flagged for print, in order. For example, flags false, true, false, true give
    // 1.jpg and 3.jpg.
    ProductData::m_printProducts.append(line(QStringLiteral("stale.jpg"), true));
    ProductData::refillPrintProducts();
    QStringList names;
    for (const Product &product : qAsConst(ProductData::m_printProducts))
        names += product.picpath;
    QCOMPARE(names, printed);
}

void TestProductData::changedPhotosAnnouncedOnce()
{
    ProductData::m_changedPhotos = QStringList { "a.jpg", "b.jpg" };
    // takeChangedPhotos hands the list over and leaves it empty, so a second call returns nothing.
    QCOMPARE(ProductData::takeChangedPhotos(), (QStringList { "a.jpg", "b.jpg" }));
    QVERIFY(ProductData::takeChangedPhotos().isEmpty());
}

void TestProductData::useMarks()
{
    ProductData::m_products = { line(QStringLiteral("a.jpg|b.jpg"), true),
        line(QStringLiteral("c.jpg"), true), line(QStringLiteral("a.jpg|a.jpg"), false) };
    // Line 3 lists a.jpg twice: two prints of it, two marks.
    QCOMPARE(ProductData::useMarks(QStringLiteral("a.jpg")), QStringLiteral("用1用3用3"));
    QCOMPARE(ProductData::useMarks(QStringLiteral("c.jpg")), QStringLiteral("用2"));
    Image photo;
    // Three marks for a.jpg read back through Image as a product count of 3.
    photo.setProductId(ProductData::useMarks(QStringLiteral("a.jpg")));
    QCOMPARE(photo.getProductNum(), 3);
    ProductData::m_products = { line(QStringLiteral("a.jpg|a.jpg"), true) };
    QCOMPARE(ProductData::useMarks(QStringLiteral("a.jpg")), QStringLiteral("用1用1"));
    // Names match case-sensitively: A.jpg matches nothing and gives an empty string.
    QCOMPARE(ProductData::useMarks(QStringLiteral("A.jpg")), QString());
    QVERIFY(ProductData::localOrderPath.isEmpty());
}

QTEST_GUILESS_MAIN(TestProductData)
#include "tst_productdata.moc"
