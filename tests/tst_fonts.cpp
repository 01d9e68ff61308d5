/*
 * Checks that the interface font keeps the caller's size and draws mixed Latin and Chinese text by
 * itself. It also checks that each Chinese layout family name resolves to its installed
 * substitute, keeping size and boldness, whether the font comes from platform::layoutFont or from
 * a plain QFont built by that name.
 */
#include "platform/Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

// Each slot is a Qt Test case, and the _data slot feeds its rows to the slot of the same name
// without the suffix.
class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chineseLayoutFontsHaveGlyphs_data();
    void chineseLayoutFontsHaveGlyphs();
    void interfaceFontDrawsLatinAndChineseItself();
};

// One family draws a mixed name whole: no glyph of it falls back to another font.
void TestFonts::interfaceFontDrawsLatinAndChineseItself()
{
    QFont base = QGuiApplication::font();
    base.setPointSizeF(11);
    const QFont font = platform::interfaceFont(base);
    // QFontInfo reports the family actually matched, not the one requested, so this proves the
    // substitution took place.
    QCOMPARE(QFontInfo(font).family(), u"Noto Sans CJK TC"_qs);
    QCOMPARE(font.pointSizeF(), 11.0);
    const QFontMetrics metrics(font);
    // Every character is checked, including the space, apostrophe and digits, and a failure names
    // the missing one.
    for (const QChar c : u"Chef's 手作吐司 0123456789"_qs)
        QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
    // The sheets keep their own families.
    QCOMPARE(QFontInfo(platform::layoutFont(u"細明體"_qs, 12, false)).family(), u"AR PL UMing TW"_qs);
}

void TestFonts::chineseLayoutFontsHaveGlyphs_data()
{
    QTest::addColumn<QString>("layoutFamily");
    QTest::addColumn<QString>("installedFamily");

    // Each row is named after the layout family it passes in.
    QTest::newRow("標楷體") << "標楷體"
                            << "AR PL UKai TW";
    QTest::newRow("細明體") << "細明體"
                            << "AR PL UMing TW";
    QTest::newRow("新細明體") << "新細明體"
                              << "AR PL UMing TW";
}

void TestFonts::chineseLayoutFontsHaveGlyphs()
{
    QFETCH(QString, layoutFamily);
    QFETCH(QString, installedFamily);

    // The fractional size 14.25 shows that the size is kept exactly and not rounded to a whole
    // point.
    const QFont font = platform::layoutFont(layoutFamily, 14.25, true);
    QCOMPARE(QFontInfo(font).family(), installedFamily);
    QCOMPARE(font.pointSizeF(), 14.25);
    QVERIFY(font.bold());
    // Fonts built elsewhere by the same names get the same substitute.
    QCOMPARE(QFontInfo(QFont(layoutFamily)).family(), installedFamily);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
