#include "demostore/StoreContent.h"

#include "demostore/Catalogue.h"
#include "demostore/SeedRandom.h"

#include <QTime>
#include <algorithm>

namespace demostore {

namespace {

// The store closes its tills at half past nine; the last batch sells until then.
const QTime LastSale(21, 30);

// Expensive products (whole cakes, gift boxes) are made and sold one or two at a time.
constexpr double BigTicketPrice = 300;

QList<CodeRow> codeRows()
{
    QList<CodeRow> codes;
    const QStringList times = batchTimes();
    for (int n = 1; n <= times.size(); ++n)
        codes << CodeRow{QStringLiteral("ProdTime"), QString::number(n), times[n - 1]};
    // Other code families of the store, so that the batch times are not the whole table.
    const std::pair<const char*, const char16_t*> payTypes[] = {
        {"1", u"現金"}, {"2", u"信用卡"}, {"3", u"悠遊卡"}, {"4", u"禮券"}, {"5", u"行動支付"}};
    for (const auto& [code, name] : payTypes)
        codes << CodeRow{QStringLiteral("PayType"), QLatin1String(code), QString::fromUtf16(name)};
    const std::pair<const char*, const char16_t*> departments[] = {
        {"A1", u"麵包部"}, {"A2", u"歐式麵包部"}, {"B1", u"蛋糕部"}, {"B2", u"西點部"}, {"C1", u"餅乾部"},
        {"C2", u"中點部"}, {"K1", u"門市廚房"},   {"R2", u"代售"},   {"DO", u"吧台"},   {"NI", u"不出單"}};
    for (const auto& [code, name] : departments)
        codes << CodeRow{QStringLiteral("KPType"), QLatin1String(code), QString::fromUtf16(name)};
    return codes;
}

QList<ParamRow> paramRows(const SeedOptions& options)
{
    auto param = [](const char* id, const QString& value, const QString& remark = {}) {
        return ParamRow{QLatin1String(id), value, remark};
    };
    const QString N = QStringLiteral("N");
    const QString Y = QStringLiteral("Y");
    // The store's settings as its settings tool leaves them: mostly switches, a few in small
    // letters or left empty, as real stores have them. No password is seeded.
    return {
        param("StoreID", options.storeID, QStringLiteral("門市代號")),
        param("StoreName", QStringLiteral("中山門市"), QStringLiteral("門市名稱")),
        param("OPDATE", options.businessDate.toString(QStringLiteral("yyyy/MM/dd")),
              QStringLiteral("營業日期")),
        param(".HelpDesk0800", QStringLiteral("0800-000-000"), QStringLiteral("R30B客服專線")),
        param("KPPrintPrice", Y),
        param("CheckLOITEM", N),
        param("InvAdjustIA", QStringLiteral("n")),
        param("SetOrderItemCode", N),
        param("PrintCheckSort", Y),
        param("OpenTableFirst", N),
        param("HideTimeMark", N),
        param("CasherNeedCard", N),
        param("InputCustCount", Y),
        param("ShowTableTime", N),
        param("SlipRemark", QStringLiteral("謝謝光臨,歡迎再度蒞臨")),
        param("ImgFilePath", QStringLiteral(".\\ImgFile")),
        param("PrintRptSum", Y),
        param("ProdAPP", Y),
        param("KTVAPP", N),
        param("KPSplitS1item", N),
        param("KPSplitS2item", N),
        param("UseMifareCard", N),
        param("UseNatecCard", N),
        param("CustCheckType", QStringLiteral("4")),
        param("CheckTblTime", QString()),
        param("InputServID", N),
        param("S2ItemDeductAmt", QStringLiteral("0")),
        param("InputCardType", N),
        param("InputCardNo", N),
        param("PrintOrderNoAmt", Y),
        param("KPPrintMenuRemark", Y),
        param("InputSignID", N),
        param("InputCustCheck", N),
        param("KPFontSize", QStringLiteral("14")),
        param("TakeOutPriceType", QStringLiteral("3")),
        param("TakeOutNS", N),
        param("TakeOutND", N),
        param("UseXPay", N),
        param("InvNoPrintS2", N),
        param("CheckSetS2", N),
        param("CheckLastOrderTime", QStringLiteral("30")),
        param("UseItemReturn", Y),
        param("CalcWeekDayNS", N),
    };
}

QList<TimePeriodRow> timePeriodRows()
{
    return {
        {1, QStringLiteral("早餐時段"), QStringLiteral("07:00"), QStringLiteral("10:59"),
         QStringLiteral("開店")},
        {2, QStringLiteral("午餐時段"), QStringLiteral("11:00"), QStringLiteral("13:59"), QString()},
        {3, QStringLiteral("下午茶"), QStringLiteral("14:00"), QStringLiteral("16:59"), QString()},
        {4, QStringLiteral("晚間時段"), QStringLiteral("17:00"), QStringLiteral("22:00"),
         QStringLiteral("至打烊")},
    };
}

// The products that head office makes for the store and the order page offers.
bool orderedFromHeadOffice(const MenuItemRow& item)
{
    const QString& kp = item.kpType;
    return item.typeNo < 900 && item.itemNo < 900 && item.price1 >= 0 && !kp.isEmpty() && kp != u"NI" &&
           kp != u"DO" && !kp.startsWith(u'K') && !kp.startsWith(u'R');
}

// A sales period of the day: from a batch's time to the minute before the next batch.
struct SalesPeriod {
    QTime from;
    QTime to;
};

QList<SalesPeriod> salesPeriods()
{
    const QStringList times = batchTimes();
    QList<SalesPeriod> periods;
    for (int n = 0; n < times.size(); ++n) {
        const QTime from = QTime::fromString(times[n], QStringLiteral("HH:mm"));
        const QTime to = n + 1 < times.size()
                             ? QTime::fromString(times[n + 1], QStringLiteral("HH:mm")).addSecs(-60)
                             : LastSale;
        periods << SalesPeriod{from, to};
    }
    return periods;
}

// Builds the production batches and the sales of the days, the day's stock of every
// product carried from one batch to the next, so that what is sold fits what was made.
class DayBuilder {
public:
    DayBuilder(const QList<MenuItemRow>& items, SeedRandom& random)
        : m_items(items)
        , m_random(random)
        , m_periods(salesPeriods())
    {}

    void build(const QDate& day, QList<ProdBatchRow>& production, QList<SaleRow>& sales)
    {
        const QStringList times = batchTimes();
        QList<ProdBatchRow> batches;
        for (int n = 1; n <= times.size(); ++n)
            batches << ProdBatchRow{day,
                                    u'P' + day.toString(QStringLiteral("yyMMdd")) + u'S' +
                                        QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')),
                                    times[n - 1],
                                    {}};
        QList<SaleRow> daySales;
        for (const MenuItemRow& item : m_items) {
            if (item.price1 <= 0 || item.itemNo >= 900)
                continue;
            if (orderedFromHeadOffice(item))
                produceAndSell(item, day, batches, daySales);
            else
                sellOnly(item, day, daySales);
        }
        numberChecks(day, daySales);
        for (const ProdBatchRow& batch : batches)
            if (!batch.lines.isEmpty())
                production << batch;
        sales << daySales;
    }

private:
    // What a product usually sells in a batch's period: a steady level per product and batch.
    static int usualQuantity(const MenuItemRow& item, int batch)
    {
        return item.price1 >= BigTicketPrice ? 1 : 2 + (item.itemNo + 3 * batch) % 4;
    }

    // Customers come in a weekly rhythm: the weekend sells well above a weekday.
    static int weekdayPercent(const QDate& day)
    {
        switch (day.dayOfWeek()) {
        case Qt::Saturday:
        case Qt::Sunday:
            return 170;
        case Qt::Friday:
            return 120;
        default:
            return 75;
        }
    }

    // The store orders about the usual level whatever the day, and skips a batch now and then:
    // it leaves over on weekdays and sells out at the weekend, which the suggestions, read from
    // the same weekday, are there to mend.
    int madeQuantity(const MenuItemRow& item, int batch)
    {
        if (!m_random.chance(85))
            return 0;
        const int usual = usualQuantity(item, batch);
        return m_random.between(usual - usual / 2, usual + usual / 2);
    }

    int demand(const MenuItemRow& item, int batch, const QDate& day)
    {
        return m_random.between(0, 2 * usualQuantity(item, batch) * weekdayPercent(day) / 100);
    }

    void produceAndSell(const MenuItemRow& item, const QDate& day, QList<ProdBatchRow>& batches,
                        QList<SaleRow>& daySales)
    {
        int stock = 0;
        for (int n = 0; n < batches.size(); ++n) {
            const int made = madeQuantity(item, n);
            if (made > 0) {
                ProdBatchRow& batch = batches[n];
                batch.lines << ProdLineRow{int(batch.lines.size()) + 1,
                                           item.typeNo,
                                           item.itemName,
                                           item.itemType,
                                           item.price1,
                                           made};
            }
            stock += made;
            const int sold = qMin(stock, demand(item, n, day));
            stock -= sold;
            ringUp(item, day, m_periods[n], sold, daySales);
        }
    }

    void sellOnly(const MenuItemRow& item, const QDate& day, QList<SaleRow>& daySales)
    {
        for (const SalesPeriod& period : m_periods) {
            const int sold =
                item.price1 >= BigTicketPrice ? (m_random.chance(15) ? 1 : 0) : m_random.between(0, 3);
            ringUp(item, day, period, sold, daySales);
        }
    }

    // Splits the units sold in a period into sales of one to three at random minutes.
    void ringUp(const MenuItemRow& item, const QDate& day, const SalesPeriod& period, int units,
                QList<SaleRow>& daySales)
    {
        const int firstMinute = period.from.msecsSinceStartOfDay() / 60000;
        const int lastMinute = period.to.msecsSinceStartOfDay() / 60000;
        while (units > 0) {
            const int qty = m_random.between(1, qMin(units, 3));
            const QTime time = QTime(0, 0).addSecs(60 * m_random.between(firstMinute, lastMinute));
            daySales << SaleRow{{},          day,           time.toString(QStringLiteral("HH:mm")),
                                item.typeNo, item.itemName, item.price1,
                                qty};
            units -= qty;
        }
    }

    static void numberChecks(const QDate& day, QList<SaleRow>& daySales)
    {
        std::stable_sort(daySales.begin(), daySales.end(),
                         [](const SaleRow& a, const SaleRow& b) { return a.orderTime < b.orderTime; });
        const QString prefix = day.toString(QStringLiteral("yyMMdd")) + u'-';
        for (int i = 0; i < daySales.size(); ++i)
            daySales[i].orderNo = prefix + QStringLiteral("%1").arg(i + 1, 4, 10, QChar(u'0'));
    }

    const QList<MenuItemRow>& m_items;
    SeedRandom& m_random;
    QList<SalesPeriod> m_periods;
};

} // namespace

QStringList batchTimes()
{
    return {QStringLiteral("08:00"), QStringLiteral("11:30"), QStringLiteral("15:00")};
}

StoreContent storeContent(const SeedOptions& options)
{
    const Catalogue catalogue = options.productCount > 0
                                    ? generatedCatalogue(options.productCount, options.typeCount)
                                    : bakeryCatalogue();
    StoreContent content;
    content.types = catalogue.types;
    content.items = catalogue.items;
    content.codes = codeRows();
    content.params = paramRows(options);
    content.timePeriods = timePeriodRows();

    SeedRandom random(0xBA4E5A1E5);
    DayBuilder builder(content.items, random);
    for (int back = options.salesDays - 1; back >= 0; --back)
        builder.build(options.businessDate.addDays(-back), content.production, content.sales);
    return content;
}

} // namespace demostore
