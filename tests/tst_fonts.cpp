#include "platform/Fonts.h"

#include <QFontInfo>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chineseLayoutFontsHaveGlyphs_data();
    void chineseLayoutFontsHaveGlyphs();
};

void TestFonts::chineseLayoutFontsHaveGlyphs_data()
{
    QTest::addColumn<QString>("layoutFamily");
    QTest::addColumn<QString>("installedFamily");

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

    const QFont font = platform::layoutFont(layoutFamily, 14.25, true);
    QCOMPARE(QFontInfo(font).family(), installedFamily);
    QCOMPARE(font.pointSizeF(), 14.25);
    QVERIFY(font.bold());
    // Fonts built elsewhere by the same names get the same substitute.
    QCOMPARE(QFontInfo(QFont(layoutFamily)).family(), installedFamily);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
