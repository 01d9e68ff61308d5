/*
 * Loads the store system's parameters into the one global gVE3 in a single pass at start-up. Each
 * helper reads one group of rows from xxPARAM through getParamValue, or workstation settings under
 * application "VE3", and writes its fields of the struct. InitVE3 runs the helpers in a fixed
 * order inside one Trap, so a failure leaves the later fields as they were. Some steps depend on
 * earlier ones: readBatchKey needs the UseNatecCard that readSalesRows set, and DeductLabel is set
 * from the card and then may be replaced from CustCheckType. Two steps also write back:
 * checkBusinessDate stores a repaired OPDATE and settleWorkstation persists a default POSID.
 */
#include "app/fdVE3.h"

#include "common/ClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "common/basBase_port.h"
#include "db/basADODB.h"
#include "db/basADODB_params.h"
#include "order/OrderGrid.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>

namespace app::fdVE3 {

StoreValues gVE3;

namespace {

using db::basADODB::getParamValue;

// The value a yes/no parameter takes when its row is absent.
const QString Flag = QStringLiteral("N");
// Compared with the upper-cased UseNatecCard, so "flm" in the database also matches.
const QString NatecCard = QStringLiteral("FLM");

// A store parameter; `missing` when its row is absent or its value empty.
QString asRead(const QString& paramID, const QString& missing = {})
{
    QString value;
    return getParamValue(paramID, value) ? value : missing;
}

QString upperCase(const QString& paramID, const QString& missing = {})
{
    // The default is upper-cased too, so a missing row with Flag gives "N".
    return asRead(paramID, missing).toUpper();
}

// Numbers kept as text read as every count of the store system does.
double number(const QString& paramID, double missing)
{
    QString value;
    // The stored text goes through leadingNumber; the default is used only when getParamValue
    // fails. An absent KPFontSize gives 14.
    return getParamValue(paramID, value) ? order::leadingNumber(value) : missing;
}

QString workstationSetting(const QString& section, const QString& key)
{
    return platform::Settings::get(QStringLiteral("VE3"), section, key);
}

void readFlags(StoreValues& v)
{
    // KPPrintPrice and ReturnPassword have no default. ReturnPassword is trimmed but keeps its
    // case, unlike the flags.
    v.KPPrintPrice = upperCase(QStringLiteral("KPPrintPrice"));
    v.ReturnPassword = asRead(QStringLiteral("ReturnPassword")).trimmed();
    v.CheckLOITEM = upperCase(QStringLiteral("CheckLOITEM"), Flag);
    v.InvAdjustIA = upperCase(QStringLiteral("InvAdjustIA"), Flag);
    v.SetOrderItemCode = upperCase(QStringLiteral("SetOrderItemCode"), Flag);
    v.PrintCheckSort = upperCase(QStringLiteral("PrintCheckSort"), Flag);
    v.OpenTableFirst = upperCase(QStringLiteral("OpenTableFirst"), Flag);
    v.HideTimeMark = upperCase(QStringLiteral("HideTimeMark"), Flag);
    v.CasherNeedCard = upperCase(QStringLiteral("CasherNeedCard"), Flag);
}

// The help-desk code lives in the Remark of its row, not in the value.
void readHelpDeskCode(StoreValues& v)
{
    // R25 stays the help-desk code when the ".HelpDesk0800" row is absent.
    v.HelpDesk = QStringLiteral("R25");
    const platform::Recordset records = db::basADODB::Execute(QStringLiteral("Select * ") + u" from xxPARAM" +
                                                              u" WHERE ParamID = '.HelpDesk0800'");
    if (!records.eof())
        v.HelpDesk = db::basADODB::fieldText(records.value(QStringLiteral("Remark"))).left(4);
}

// A port that cannot be opened or reset never stops the loader: it leaves a log line or the
// reset's own message.
void prepareCustomerDisplay(StoreValues& v)
{
    v.CDtype = workstationSetting(QStringLiteral("CD"), QStringLiteral("CDtype")).trimmed();
    v.CDport = workstationSetting(QStringLiteral("CD"), QStringLiteral("CDport")).trimmed();
    // A SCREEN display needs no port setting: its port is forced to "SCREEN".
    if (v.CDtype == u"SCREEN")
        v.CDport = QStringLiteral("SCREEN");
    // Type and port are cleared together, so afterwards both are empty or both are set. A port
    // with no type, or a type with no port, leaves no display.
    if (v.CDport.isEmpty())
        v.CDtype.clear();
    if (v.CDtype.isEmpty())
        v.CDport.clear();
    // Only serial ports are checked and reset. "SCREEN", an LPT port or an empty port return here.
    if (!v.CDport.startsWith(u"COM"))
        return;
    if (common::PortCanOpen(v.CDport))
        common::ResetComPort(v.CDport);
    else
        common::WriteLog(u"CD連接埠:" + v.CDport + u"無法開啟");
}

// A business date that is not a date is set to today in the store database; an old date is the
// store's own business and is kept.
void checkBusinessDate(StoreValues& v)
{
    QString text;
    // The success flag is not checked; only the parsed date decides whether OPDATE is repaired.
    getParamValue(QStringLiteral("OPDATE"), text);
    QDate date = db::basADODB::readAsDate(text).date();
    if (!date.isValid()) {
        date = QDate::currentDate();
        const QString today = date.toString(QStringLiteral("yyyy/MM/dd"));
        // The repaired date is written back in the same "yyyy/MM/dd" form that OPDate uses.
        db::basADODB::SetParamValue(QStringLiteral("OPDATE"), today);
        common::clerk().msgBox(u"營業日期設定錯誤" + QStringLiteral("\n") + u"重設為: " + today,
                               QString::fromUtf16(common::ProgramTitle), common::MsgIcon::Exclamation,
                               common::MsgButtons::Ok);
    }
    // Both forms come from the same QDate, so OPDate and OPDateYMD always name the same day.
    v.OPDate = date.toString(QStringLiteral("yyyy/MM/dd"));
    v.OPDateYMD = date.toString(QStringLiteral("yyyyMMdd"));
}

void readStoreRows(StoreValues& v)
{
    // StoreID has no default, so a missing row leaves gStoreID empty.
    v.StoreID = asRead(QStringLiteral("StoreID"));
    v.InputCustCount = asRead(QStringLiteral("InputCustCount"), Flag);
    v.ShowTableTime = asRead(QStringLiteral("ShowTableTime"), Flag);
    v.SlipRemark = asRead(QStringLiteral("SlipRemark"));
}

void settleWorkstation(StoreValues& v)
{
    v.POSID = workstationSetting(QStringLiteral("SYS"), QStringLiteral("POSID"));
    if (!v.POSID.isEmpty())
        return;
    // POSID is set before the write is tried, so the run keeps WS01 whatever the write does.
    v.POSID = QStringLiteral("WS01");
    // The run goes on with WS01; a store that cannot keep it hears so rather than find the
    // setting empty again at every start.
    common::Trap(QStringLiteral("fdVE3_InitVE3"), [&] {
        common::persistSetting(QStringLiteral("VE3"), QStringLiteral("SYS"), QStringLiteral("POSID"),
                               v.POSID);
    });
}

QString logoFile()
{
    const QString name = asRead(QStringLiteral("LogoFile"));
    // The path is "<program folder>/../DAT/<name>". An empty parameter gives an empty path, never
    // the DAT folder itself.
    return name.isEmpty() ? QString() : QDir(platform::programFolder()).filePath(u"../DAT/" + name);
}

QString cardDeductLabel(const QString& useNatecCard)
{
    return useNatecCard == NatecCard ? QStringLiteral("Ｖ卡抵扣") : QString();
}

QString custCheckDeductLabel(const QString& custCheckType, const QString& label)
{
    // CustCheckType codes 2, 3, 4, 8 and 9 replace the label; any other code keeps the card label
    // passed in. With UseNatecCard "FLM" and CustCheckType "2" the label is 紅利抵扣.
    if (custCheckType == u"2")
        return QStringLiteral("紅利抵扣");
    if (custCheckType == u"3")
        return QStringLiteral("寄款抵扣");
    if (custCheckType == u"4")
        return QStringLiteral("會員抵扣");
    if (custCheckType == u"8" || custCheckType == u"9")
        return QStringLiteral("IC卡抵扣");
    return label;
}

QString takeOutPriceType()
{
    const QString value = asRead(QStringLiteral("TakeOutPriceType"));
    // Only "2" and "3" are kept; a missing row or any other value gives "1".
    return value == u"2" || value == u"3" ? value : QStringLiteral("1");
}

void readSalesRows(StoreValues& v)
{
    // A missing ImgFilePath gives the relative ".\ImgFile".
    v.ImgFilePath = asRead(QStringLiteral("ImgFilePath"), QStringLiteral(".\\ImgFile"));
    v.LogoFile = logoFile();
    v.PrintRptSum = upperCase(QStringLiteral("PrintRptSum"), Flag);
    v.ProdAPP = upperCase(QStringLiteral("ProdAPP"), Flag);
    v.KTVAPP = upperCase(QStringLiteral("KTVAPP"), Flag);
    v.KPSplitS1item = upperCase(QStringLiteral("KPSplitS1item"), Flag);
    v.KPSplitS2item = upperCase(QStringLiteral("KPSplitS2item"), Flag);
    v.UseMifareCard = upperCase(QStringLiteral("UseMifareCard"), Flag);
    v.UseNatecCard = upperCase(QStringLiteral("UseNatecCard"), Flag);
    // The card label must be set before CustCheckType is read, because custCheckDeductLabel falls
    // back to it.
    v.DeductLabel = cardDeductLabel(v.UseNatecCard);
    v.CustCheckType = asRead(QStringLiteral("CustCheckType"));
    v.DeductLabel = custCheckDeductLabel(v.CustCheckType, v.DeductLabel);
    v.CheckTblTime = upperCase(QStringLiteral("CheckTblTime"));
    v.InputServID = upperCase(QStringLiteral("InputServID"), Flag);
    v.S2ItemDeductAmt = number(QStringLiteral("S2ItemDeductAmt"), 0);
    v.InputCardType = upperCase(QStringLiteral("InputCardType"), Flag);
    v.InputCardNo = upperCase(QStringLiteral("InputCardNo"), Flag);
    v.PrintOrderNoAmt = upperCase(QStringLiteral("PrintOrderNoAmt"), Flag);
    v.KPPrintMenuRemark = upperCase(QStringLiteral("KPPrintMenuRemark"), Flag);
    v.CashDrawerPassword = asRead(QStringLiteral("CashDrawerPassword"));
    v.InputSignID = upperCase(QStringLiteral("InputSignID"), Flag);
    v.InputCustCheck = upperCase(QStringLiteral("InputCustCheck"), Flag);
    v.KPFontSize = number(QStringLiteral("KPFontSize"), 14);
    v.TakeOutPriceType = takeOutPriceType();
}

// The card batch key is kept as hex text of the value scrambled under the store system's key.
void readBatchKey(StoreValues& v)
{
    // Natec cards only; for any other card BatchKey keeps its earlier value.
    if (v.UseNatecCard != NatecCard)
        return;
    const QString stored = asRead(QStringLiteral("BatchKey"));
    // An empty stored key stays empty without being turned into text or unscrambled. A stored key
    // is turned from hex into text and then unscrambled with the BatchKey system setting.
    v.BatchKey = stored.isEmpty() ? QString()
                                  : common::Encrypt(common::HexToStr(stored),
                                                    common::systemSetting(QStringLiteral("BatchKey")));
}

void readTakeOutRows(StoreValues& v)
{
    v.TakeOutNS = upperCase(QStringLiteral("TakeOutNS"), Flag);
    v.TakeOutND = upperCase(QStringLiteral("TakeOutND"), Flag);
    v.UseXPay = upperCase(QStringLiteral("UseXPay"), Flag);
    v.InvNoPrintS2 = upperCase(QStringLiteral("InvNoPrintS2"), Flag);
    v.CheckSetS2 = upperCase(QStringLiteral("CheckSetS2"), Flag);
    v.CheckLastOrderTime = number(QStringLiteral("CheckLastOrderTime"), 0);
    v.UseItemReturn = upperCase(QStringLiteral("UseItemReturn"), Flag);
    v.CalcWeekDayNS = upperCase(QStringLiteral("CalcWeekDayNS"), Flag);
    // CustApp, AutoAddS2item and AutoSet have no default, so a missing row leaves them empty
    // rather than "N".
    v.CustApp = upperCase(QStringLiteral("CustApp"));
    v.AutoAddS2item = upperCase(QStringLiteral("AutoAddS2item"));
    v.AutoSet = upperCase(QStringLiteral("AutoSet"));
}

} // namespace

void InitVE3()
{
    // readBatchKey must follow readSalesRows, which sets the UseNatecCard it tests. A failure in
    // any step skips every step after it.
    common::Trap(QStringLiteral("fdVE3_InitVE3"), [] {
        readFlags(gVE3);
        readHelpDeskCode(gVE3);
        prepareCustomerDisplay(gVE3);
        checkBusinessDate(gVE3);
        readStoreRows(gVE3);
        settleWorkstation(gVE3);
        readSalesRows(gVE3);
        readBatchKey(gVE3);
        // NatecPort comes from the store system's settings file, whose path this program never
        // sets, so it stays empty.
        readTakeOutRows(gVE3);
    });
}

} // namespace app::fdVE3
