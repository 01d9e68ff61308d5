/*
 * Builds the demo store's menu catalogues as lists of type rows and item rows. bakeryCatalogue
 * turns the constant BakeryTypes and BakeryItems tables into rows and numbers the items within
 * each type. generatedCatalogue makes a catalogue of any size. It cycles through the bakery types
 * for type names and kitchen-print types, and through flavour and form pairs for product names,
 * with prices drawn from a SeedRandom built on a fixed seed. Both go through typeRow and itemRow,
 * which add the fixed price labels, the member price and the zero-padded product code.
 */
#include "demostore/Catalogue.h"

#include "demostore/SeedRandom.h"

#include <cmath>
#include <iterator>

namespace demostore {

namespace {

// The item type is copied to every item of the type, while the kitchen-print type is copied only
// to items that give none of their own.
struct TypeSpec {
    int typeNo;
    const char16_t* name;
    const char* kpType; // the kitchen-print type of the type's products unless one says otherwise
    const char* itemType;
    const char16_t* remark;
};

// A null kpType takes the type's value. An empty string is kept as an empty kitchen-print type, as
// with three of the type 190 items.
struct ItemSpec {
    int typeNo;
    const char16_t* name;
    int price;
    const char* kpType = nullptr;
    int itemNo = 0; // 0: the next number within the type
};

// Kitchen-print types: A bread, B cakes and pastry, C biscuits and gift boxes (all made at head
// office and ordered), K the store's own kitchen, R goods sold on behalf of others, DO the drinks
// counter, NI no kitchen print at all; a few odds and ends carry none.
constexpr TypeSpec BakeryTypes[] = {
    {10, u"吐司", "A1", "01", u"每日現烤"},   {20, u"甜麵包", "A1", "01", u""},
    {30, u"鹹麵包", "A1", "01", u""},         {40, u"歐式麵包", "A2", "01", u"天然酵母"},
    {50, u"餐包", "A1", "01", u""},           {60, u"丹麥可頌", "A2", "01", u""},
    {70, u"貝果", "A2", "01", u""},           {80, u"生日蛋糕", "B1", "02", u"需冷藏,請提前預訂"},
    {90, u"切片蛋糕", "B1", "02", u"需冷藏"}, {100, u"慕斯布丁", "B1", "02", u"需冷藏"},
    {110, u"塔派", "B2", "02", u""},          {120, u"泡芙", "B2", "02", u""},
    {130, u"餅乾", "C1", "03", u""},          {140, u"禮盒", "C1", "03", u"節慶商品"},
    {150, u"中式點心", "C2", "03", u""},      {160, u"三明治", "K1", "04", u"門市廚房製作"},
    {170, u"飲料", "DO", "05", u""},          {180, u"代售商品", "R2", "06", u""},
    {190, u"其他", "NI", "09", u""},          {900, u"服務", "NI", "09", u"不列入訂貨"},
};

// Items of one type must stay together here, because numbering restarts at 1 whenever the type
// changes and a split group would reuse numbers. Every typeNo must also appear in BakeryTypes, or
// bakeryType reaches Q_UNREACHABLE.
constexpr ItemSpec BakeryItems[] = {
    {10, u"白吐司", 45},
    {10, u"鮮奶吐司", 65},
    {10, u"全麥吐司", 55},
    {10, u"葡萄乾吐司", 60},
    {10, u"黑糖吐司", 60},
    {10, u"起司吐司", 70},
    {10, u"紅豆吐司", 65},
    {10, u"芋泥吐司", 75},
    {10, u"巧克力吐司", 70},
    {10, u"蜂蜜吐司", 65},
    {10, u"雜糧穀物吐司", 70},
    {10, u"Chef's 手作吐司", 85},
    {10, u"黑芝麻吐司", 60},
    {10, u"吐司邊", 10, nullptr, 901},

    {20, u"菠蘿麵包", 25},
    {20, u"奶酥麵包", 30},
    {20, u"紅豆麵包", 30},
    {20, u"克林姆麵包", 30},
    {20, u"芋頭麵包", 35},
    {20, u"椰子麵包", 30},
    {20, u"巧克力麵包", 35},
    {20, u"花生麵包", 30},
    {20, u"藍莓麵包", 35},
    {20, u"許願星星麵包", 40},
    {20, u"菠蘿奶油", 35},
    {20, u"墨西哥麵包", 30},
    {20, u"肉桂捲", 45},

    {30, u"蔥花麵包", 35},
    {30, u"肉鬆麵包", 40},
    {30, u"火腿起司麵包", 45},
    {30, u"熱狗麵包", 40},
    {30, u"玉米麵包", 35},
    {30, u"鮪魚麵包", 40},
    {30, u"培根麵包", 45},
    {30, u"咖哩麵包", 45},
    {30, u"披薩麵包", 50},
    {30, u"蔥花肉鬆捲", 45},
    {30, u"功夫麵包", 45},
    {30, u"明太子麵包", 55},
    {30, u"香蒜麵包", 35},

    {40, u"法國長棍", 60},
    {40, u"鄉村麵包", 90},
    {40, u"德國結", 35},
    {40, u"裸麥麵包", 95},
    {40, u"核桃麵包", 85},
    {40, u"無花果麵包", 95},
    {40, u"蔓越莓歐包", 85},
    {40, u"佛卡夏", 70},
    {40, u"拖鞋麵包", 65},
    {40, u"洛神花歐包", 90},
    {40, u"酒釀桂圓", 110},
    {40, u"芝麻乳酪球", 55},
    {40, u"全麥核桃棍", 70},

    {50, u"奶油餐包(6入)", 60},
    {50, u"全麥餐包(6入)", 65},
    {50, u"牛奶餐包(6入)", 60},
    {50, u"雜糧餐包(6入)", 70},
    {50, u"小圓餐包", 15},
    {50, u"奶酥餐包", 20},
    {50, u"起司餐包", 20},
    {50, u"芋泥餐包", 22},
    {50, u"南瓜餐包", 20},
    {50, u"豹紋餐包", 25},
    {50, u"黑糖餐包", 18},
    {50, u"紅豆餐包", 18},

    {60, u"原味可頌", 45},
    {60, u"杏仁可頌", 55},
    {60, u"巧克力可頌", 55},
    {60, u"火腿可頌", 60},
    {60, u"鮪魚可頌", 60},
    {60, u"丹麥吐司", 120},
    {60, u"蘋果丹麥", 50},
    {60, u"藍莓丹麥", 50},
    {60, u"紅豆丹麥", 45},
    {60, u"牛角麵包", 35},
    {60, u"楓糖丹麥", 50},
    {60, u"起司丹麥", 50},
    {60, u"千層可頌", 65},

    {70, u"原味貝果", 40},
    {70, u"藍莓貝果", 45},
    {70, u"全麥貝果", 45},
    {70, u"芝麻貝果", 45},
    {70, u"洋蔥貝果", 45},
    {70, u"蔓越莓貝果", 45},
    {70, u"巧克力貝果", 50},
    {70, u"起司貝果", 50},
    {70, u"抹茶貝果", 50},
    {70, u"肉桂葡萄貝果", 50},
    {70, u"黑糖貝果", 45},
    {70, u"燕麥貝果", 45},
    {70, u"蒜香貝果", 50},

    {80, u"草莓蛋糕", 680},
    {80, u"許願蛋糕", 880},
    {80, u"黑森林蛋糕", 750},
    {80, u"芒果慕斯蛋糕", 780},
    {80, u"提拉米蘇蛋糕", 820},
    {80, u"巧克力蛋糕", 720},
    {80, u"水果鮮奶油蛋糕", 650},
    {80, u"芋頭蛋糕", 700},
    {80, u"生乳捲", 380},
    {80, u"重乳酪蛋糕", 620},
    {80, u"藍莓乳酪蛋糕", 680},
    {80, u"栗子蒙布朗", 980},
    {80, u"玫瑰荔枝蛋糕", 1280},

    {90, u"草莓蛋糕", 95},
    {90, u"黑森林切片", 85},
    {90, u"提拉米蘇", 90},
    {90, u"起司蛋糕", 80},
    {90, u"巧克力布朗尼", 70},
    {90, u"抹茶紅豆", 85},
    {90, u"檸檬切片", 80},
    {90, u"芒果切片", 90},
    {90, u"伯爵茶切片", 85},
    {90, u"蜂蜜蛋糕", 60},
    {90, u"香草戚風", 55},
    {90, u"古早味蛋糕", 60},
    {90, u"試吃蛋糕", 0, nullptr, 901},

    {100, u"芒果慕斯", 95},
    {100, u"草莓慕斯", 95},
    {100, u"巧克力慕斯", 95},
    {100, u"百香果慕斯", 90},
    {100, u"抹茶慕斯", 95},
    {100, u"藍莓慕斯", 95},
    {100, u"焦糖慕斯", 95},
    {100, u"覆盆子慕斯", 100},
    {100, u"鮮奶酪", 55},
    {100, u"焦糖布丁", 45},
    {100, u"雞蛋布丁", 40},
    {100, u"芋泥奶凍", 55},
    {100, u"豆花奶酪", 55},

    {110, u"蛋塔", 35},
    {110, u"葡式蛋塔", 40},
    {110, u"檸檬塔", 75},
    {110, u"水果塔", 85},
    {110, u"藍莓塔", 80},
    {110, u"巧克力塔", 75},
    {110, u"蘋果派", 65},
    {110, u"核桃派", 70},
    {110, u"南瓜派", 65},
    {110, u"乳酪塔", 45},
    {110, u"草莓塔", 90},
    {110, u"芋泥塔", 50},
    {110, u"法式鹹派", 85},

    {120, u"原味泡芙", 35},
    {120, u"巧克力泡芙", 40},
    {120, u"抹茶泡芙", 40},
    {120, u"草莓泡芙", 45},
    {120, u"卡士達泡芙", 40},
    {120, u"閃電泡芙", 65},
    {120, u"脆皮泡芙", 45},
    {120, u"奶油泡芙球(10入)", 120},
    {120, u"咖啡泡芙", 40},
    {120, u"芋頭泡芙", 45},
    {120, u"焦糖泡芙", 45},
    {120, u"天使泡芙", 50},
    {120, u"珍珠泡芙", 45},

    {130, u"奶油曲奇", 180},
    {130, u"巧克力豆餅乾", 150},
    {130, u"杏仁瓦片", 160},
    {130, u"蔓越莓餅乾", 160},
    {130, u"燕麥餅乾", 150},
    {130, u"咖啡餅乾", 150},
    {130, u"抹茶餅乾", 160},
    {130, u"夏威夷豆塔", 220},
    {130, u"牛軋糖", 250},
    {130, u"雪花餅", 200},
    {130, u"鳳梨酥(單顆)", 35},
    {130, u"手工蛋捲", 280},
    {130, u"豹紋餅乾", 180},

    {140, u"鳳梨酥禮盒", 450},
    {140, u"綜合餅乾禮盒", 520},
    {140, u"蛋捲禮盒", 480},
    {140, u"牛軋糖禮盒", 420},
    {140, u"月餅禮盒", 880},
    {140, u"喜餅禮盒", 650},
    {140, u"中秋綜合禮盒", 980},
    {140, u"年節禮盒", 1200},
    {140, u"夏威夷豆塔禮盒", 580},
    {140, u"蜂蜜蛋糕禮盒", 520},
    {140, u"綜合堅果禮盒", 780},
    {140, u"彌月蛋糕禮盒", 600},
    {140, u"精選茶點禮盒", 680},

    {150, u"老婆餅", 40},
    {150, u"太陽餅", 35},
    {150, u"綠豆椪", 45},
    {150, u"蛋黃酥", 55},
    {150, u"芋頭酥", 50},
    {150, u"咖哩酥", 45},
    {150, u"紅豆麻糬", 30},
    {150, u"蘇式月餅", 40},
    {150, u"核桃酥", 35},
    {150, u"廣式月餅", 65},
    {150, u"肉鬆酥", 45},
    {150, u"滷肉餅", 50},
    {150, u"小月餅(6入)", 240},

    {160, u"總匯三明治", 65},
    {160, u"鮪魚三明治", 55},
    {160, u"火腿蛋三明治", 50},
    {160, u"雞肉三明治", 60},
    {160, u"燻雞潛艇堡", 75},
    {160, u"培根蛋堡", 55},
    {160, u"起司蛋餅", 40},
    {160, u"熱壓吐司", 60},
    {160, u"法式吐司", 70},
    {160, u"鬆餅", 80},
    {160, u"蔬菜三明治", 50},
    {160, u"燒肉堡", 70},
    {160, u"總匯潛艇堡", 80},

    {170, u"美式咖啡", 45},
    {170, u"拿鐵咖啡", 60},
    {170, u"卡布奇諾", 60},
    {170, u"紅茶", 30},
    {170, u"奶茶", 40},
    {170, u"綠茶", 30},
    {170, u"鮮奶茶", 55},
    {170, u"柳橙汁", 50},
    {170, u"豆漿", 25},
    {170, u"熱可可", 55},
    {170, u"檸檬紅茶", 35},
    {170, u"礦泉水", 20},
    {170, u"愛玉檸檬", 45},

    {180, u"鮮奶(瓶)", 65},
    {180, u"優格", 45},
    {180, u"草莓果醬", 180},
    {180, u"花生醬", 160},
    {180, u"咖啡豆(半磅)", 450},
    {180, u"濾掛咖啡(10入)", 280},
    {180, u"龍眼蜂蜜", 350},
    {180, u"茶包禮盒", 320},
    {180, u"保溫杯", 480},
    {180, u"手工果乾", 150},
    {180, u"有機燕麥片", 220},
    {180, u"杏仁粉", 180},

    {190, u"提袋", 2},
    {190, u"紙盒", 5},
    {190, u"生日蠟燭", 10},
    {190, u"數字蠟燭", 15},
    {190, u"蛋糕刀叉組", 20, ""},
    {190, u"保冷劑", 5, ""},
    {190, u"許願卡片", 15, ""},
    {190, u"會員折價", -10, "A1"},
    {190, u"環保杯折扣", -5, "DO"},
    {190, u"季節水果塔", 90, "B1"},
    {190, u"聖誕樹幹蛋糕", 880, "B1"},
    {190, u"端午粽子", 60, "C2"},

    {900, u"外送服務費", 100},
    {900, u"包裝費", 20},
    {900, u"蛋糕寫字", 30},
    {900, u"客製化設計費", 200},
    {900, u"代訂麵包", 0, "A1"},
};

// Every type row carries the same three fixed label strings after its name, followed by the type's
// remark.
MenuTypeRow typeRow(int typeNo, const QString& name, const QString& remark)
{
    return {typeNo, name, QStringLiteral("售價"), QStringLiteral("會員價"), QStringLiteral("外帶價"), remark};
}

// For the member price, 45 gives 42.75, rounded to 43, and 65 gives 61.75, rounded to 62. Zero and
// negative prices, such as the discount lines, pass through unchanged.
MenuItemRow itemRow(int typeNo, int itemNo, const QString& name, int price, const QString& kpType,
                    const QString& itemType)
{
    // Members pay five percent less, rounded to the dollar; take-away costs the same.
    const double memberPrice = price > 0 ? std::round(price * 0.95) : price;
    // The code is the type number followed by the item number, each zero-padded to at least three
    // digits. Type 10, item 3 gives "010003" and type 10, item 901 gives "010901". Numbers above
    // 999 make the code longer than six digits.
    const QString code =
        QStringLiteral("%1%2").arg(typeNo, 3, 10, QChar(u'0')).arg(itemNo, 3, 10, QChar(u'0'));
    return {typeNo, itemNo, name, double(price), memberPrice, double(price), kpType, itemType, code};
}

// Linear search by type number. A number missing from BakeryTypes reaches Q_UNREACHABLE, so
// callers may pass only numbers that are in the table.
const TypeSpec& bakeryType(int typeNo)
{
    for (const TypeSpec& bakery : BakeryTypes)
        if (bakery.typeNo == typeNo)
            return bakery;
    Q_UNREACHABLE();
}

// Flavours and forms of the generated catalogue; every pair makes a plausible product name.
constexpr const char16_t* Flavours[] = {
    u"原味", u"奶油", u"巧克力", u"抹茶", u"草莓", u"藍莓", u"芋頭", u"紅豆", u"黑糖", u"蜂蜜",
    u"起司", u"核桃", u"芝麻",   u"檸檬", u"芒果", u"咖啡", u"焦糖", u"肉鬆", u"香蒜", u"許願",
};
// The 20 flavours and 14 forms give 280 distinct names before generatedCatalogue starts adding a
// number suffix.
constexpr const char16_t* Forms[] = {
    u"吐司", u"麵包", u"餐包", u"可頌", u"貝果", u"蛋糕", u"慕斯",
    u"塔",   u"泡芙", u"餅乾", u"酥",   u"捲",   u"布丁", u"派",
};

} // namespace

Catalogue bakeryCatalogue()
{
    Catalogue catalogue;
    // Type rows follow the table order, so the service type 900 comes last.
    for (const TypeSpec& bakery : BakeryTypes)
        catalogue.types << typeRow(bakery.typeNo, QString::fromUtf16(bakery.name),
                                   QString::fromUtf16(bakery.remark));

    // No table entry uses 0, so the first item always resets the counter.
    int lastTypeNo = 0;
    int nextItemNo = 1;
    for (const ItemSpec& entry : BakeryItems) {
        if (entry.typeNo != lastTypeNo) {
            lastTypeNo = entry.typeNo;
            nextItemNo = 1;
        }
        const TypeSpec& type = bakeryType(entry.typeNo);
        // An explicit number leaves the counter alone. Type 10's thirteen plain items get 1 to 13,
        // and its last item gets 901.
        const int itemNo = entry.itemNo ? entry.itemNo : nextItemNo++;
        // For example, in type 190, whose own kitchen-print type is NI, the member discount line
        // gets A1. An empty string stays empty rather than falling back.
        const QString kpType = QLatin1String(entry.kpType ? entry.kpType : type.kpType);
        catalogue.items << itemRow(entry.typeNo, itemNo, QString::fromUtf16(entry.name), entry.price, kpType,
                                   QLatin1String(type.itemType));
    }
    return catalogue;
}

Catalogue generatedCatalogue(int productCount, int typeCount)
{
    Catalogue catalogue;
    SeedRandom random(0x5A0E5EED);
    // A zero or negative typeCount still yields one type, which also keeps the divisions and
    // modulo below away from zero.
    const int types = qMax(1, typeCount);
    const int flavourCount = int(std::size(Flavours));
    const int formCount = int(std::size(Forms));
    // The bakery's types in turn give the generated ones their names and kitchen-print types;
    // the service type stays out.
    const int baseTypeCount = int(std::size(BakeryTypes)) - 1;
    int item = 0;
    for (int t = 0; t < types; ++t) {
        // Generated types are numbered 1, 2, 3 and so on, not in the bakery's tens, so their codes
        // start with 001, 002 and so on.
        const int typeNo = t + 1;
        const TypeSpec& base = BakeryTypes[t % baseTypeCount];
        // From the 20th type on, base types repeat with a suffix: t = 19 uses the first base type
        // again with round 1, giving its name followed by "2".
        const int round = t / baseTypeCount;
        const QString typeName =
            QString::fromUtf16(base.name) + (round ? QString::number(round + 1) : QString());
        catalogue.types << typeRow(typeNo, typeName, QString::fromUtf16(base.remark));

        const QString kpType = QLatin1String(base.kpType);
        // Products are spread evenly and the first remainder types take one extra each: 10
        // products over 3 types gives 4, 3 and 3.
        const int itemsOfType = productCount / types + (t < productCount % types ? 1 : 0);
        // item counts across all types and is never reset, so names keep moving through the
        // flavour and form pairs while itemNo restarts at 1 in each type.
        for (int itemNo = 1; itemNo <= itemsOfType; ++itemNo, ++item) {
            // Flavour and form run at different speeds so that names stay unique in the whole catalogue.
            const int pair = item % (flavourCount * formCount);
            const int repeat = item / (flavourCount * formCount);
            const QString name = QString::fromUtf16(Flavours[pair % flavourCount]) +
                                 QString::fromUtf16(Forms[pair / flavourCount]) +
                                 (repeat ? QString::number(repeat + 1) : QString());
            // Each item takes one draw and multiplies it by five, so every generated price is a
            // multiple of five.
            const int price = random.between(5, 90) * 5;
            catalogue.items << itemRow(typeNo, itemNo, name, price, kpType, QLatin1String(base.itemType));
        }
    }
    return catalogue;
}

} // namespace demostore
