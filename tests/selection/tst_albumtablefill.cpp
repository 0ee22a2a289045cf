/*
 * Checks that AlbumTableFill fills a QStandardItemModel in slices. begin() replaces what the model
 * held and puts in the first kSliceRows rows at once. The rest follow through the event loop, and
 * finish() adds the remainder immediately. Rows and photos are both flattened to "name|need"
 * strings, so order and content are compared together.
 */
#include "selection/albumtablefill.h"

#include <QStandardItemModel>
#include <QtTest>

namespace
{

// Zero-padded numbers, so prefix "a" and i = 7 give "a0007.jpg", plus a need text that differs per
// photo, make any reordering or duplication visible.
QList<Image> photos(const QString &prefix, int count)
{
    QList<Image> list;
    for (int i = 0; i < count; ++i) {
        Image photo;
        QString name = QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
        photo.Setpath(name);
        photo.SetStrneed(QStringLiteral("need %1").arg(i));
        list.append(photo);
    }
    return list;
}

// Row factory handed to AlbumTableFill: name in column 0, need in column 1, read with the same
// getters expected() uses.
QList<QStandardItem *> row(const Image &photo)
{
    return { new QStandardItem(photo.GetImageName()), new QStandardItem(photo.GetStrneed()) };
}

// The table's rows as "name|need", in order.
QStringList rows(const QStandardItemModel &model)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QStandardItem *name = model.item(r, 0);
        const QStandardItem *need = model.item(r, 1);
        // A missing cell shows as "?" so a short row fails the comparison instead of dereferencing
        // null.
        texts.append((name ? name->text() : QStringLiteral("?")) + QLatin1Char('|')
            + (need ? need->text() : QStringLiteral("?")));
    }
    return texts;
}

QStringList expected(const QList<Image> &list)
{
    QStringList texts;
    for (const Image &photo : list)
        texts.append(photo.GetImageName() + QLatin1Char('|') + photo.GetStrneed());
    return texts;
}

} // namespace

class TestAlbumTableFill : public QObject
{
    Q_OBJECT
private slots:
    void endsWithEveryRowInOrder_data();
    void endsWithEveryRowInOrder();
    void beginningAgainDropsWhatIsLeft();
    void finishFillsTheRestAtOnce();
};

void TestAlbumTableFill::endsWithEveryRowInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("atOnce");
    // atOnce is min(count, slice): even 3 * slice + 17 photos show only slice rows right after
    // begin().
    const int slice = AlbumTableFill::kSliceRows;
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("one slice") << slice << slice;
    QTest::newRow("a slice and one") << slice + 1 << slice;
    QTest::newRow("several slices") << 3 * slice + 17 << slice;
}

void TestAlbumTableFill::endsWithEveryRowInOrder()
{
    QFETCH(int, count);
    QFETCH(int, atOnce);
    QStandardItemModel model;
    // This earlier row must vanish once begin() runs, so it must not appear in any count below.
    model.appendRow(new QStandardItem(QStringLiteral("an earlier album")));
    AlbumTableFill fill(&model, row, nullptr);
    const QList<Image> list = photos(QStringLiteral("a"), count);

    fill.begin(list);
    QCOMPARE(model.rowCount(), atOnce);
    QCOMPARE(rows(model), expected(list.mid(0, atOnce)));
    QTRY_COMPARE(model.rowCount(), count);
    QCOMPARE(rows(model), expected(list));
    // Waiting after completion catches a fill that keeps appending once all rows are in.
    QTest::qWait(20);
    QCOMPARE(model.rowCount(), count);
}

void TestAlbumTableFill::beginningAgainDropsWhatIsLeft()
{
    QStandardItemModel model;
    AlbumTableFill fill(&model, row, nullptr);
    fill.begin(photos(QStringLiteral("old"), 5 * AlbumTableFill::kSliceRows));
    // Only part of the old list is in, so old slices are still pending when begin() runs again.
    QVERIFY(model.rowCount() < 5 * AlbumTableFill::kSliceRows);

    const QList<Image> shorter = photos(QStringLiteral("new"), AlbumTableFill::kSliceRows + 30);
    fill.begin(shorter);
    QTRY_COMPARE(model.rowCount(), shorter.size());
    // The old fill's slices would have come after the new rows.
    QTest::qWait(50);
    QCOMPARE(rows(model), expected(shorter));
}

void TestAlbumTableFill::finishFillsTheRestAtOnce()
{
    QStandardItemModel model;
    AlbumTableFill fill(&model, row, nullptr);
    const QList<Image> list = photos(QStringLiteral("a"), 2 * AlbumTableFill::kSliceRows + 5);
    fill.begin(list);
    // finish() must add every remaining row synchronously; no event loop turn happens before the
    // comparison.
    fill.finish();
    QCOMPARE(rows(model), expected(list));
    QTest::qWait(20);
    QCOMPARE(model.rowCount(), list.size());
    // A second finish() with nothing left must add nothing.
    fill.finish();
    QCOMPARE(model.rowCount(), list.size());
}

QTEST_MAIN(TestAlbumTableFill)
#include "tst_albumtablefill.moc"
