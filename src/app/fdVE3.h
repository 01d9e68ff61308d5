#pragma once

#include <QString>

namespace app::fdVE3 {

// The store system's parameters for the whole run, one per parameter in the order the loader
// reads them. InitVE3 at start-up is their only writer; before it runs every value is empty
// (numbers 0), and a value it did not reach because it stopped on a failure stays so.
// Sources: xxPARAM unless the comment names a workstation setting (application "VE3").
struct StoreValues {
    QString KPPrintPrice;
    QString ReturnPassword;
    QString CheckLOITEM;
    QString InvAdjustIA;
    QString SetOrderItemCode;
    QString PrintCheckSort;
    QString OpenTableFirst;
    QString HideTimeMark;
    QString CasherNeedCard;
    QString HelpDesk;  // the help-desk code: the Remark of ".HelpDesk0800", cut to four characters
    QString CDtype;    // setting CD/CDtype: the customer display
    QString CDport;    // setting CD/CDport
    QString OPDate;    // the business date as "YYYY/MM/DD"
    QString OPDateYMD; // the business date as "YYYYMMDD"
    QString StoreID;
    QString InputCustCount;
    QString ShowTableTime;
    QString SlipRemark;
    QString POSID; // setting SYS/POSID: the workstation, written into every posted row
    QString ImgFilePath;
    QString LogoFile; // the logo's path: the program folder, "/../DAT/", the parameter
    QString PrintRptSum;
    QString ProdAPP;
    QString KTVAPP;
    QString KPSplitS1item;
    QString KPSplitS2item;
    QString UseMifareCard;
    QString UseNatecCard;
    QString CustCheckType;
    QString DeductLabel; // the deduction label, from UseNatecCard and CustCheckType
    QString CheckTblTime;
    QString InputServID;
    double S2ItemDeductAmt = 0;
    QString InputCardType;
    QString InputCardNo;
    QString PrintOrderNoAmt;
    QString KPPrintMenuRemark;
    QString CashDrawerPassword;
    QString InputSignID;
    QString InputCustCheck;
    double KPFontSize = 0;
    QString TakeOutPriceType;
    QString BatchKey;  // unscrambled; read only for Natec cards ("FLM")
    QString NatecPort; // the store system's settings file, which this program never names
    QString TakeOutNS;
    QString TakeOutND;
    QString UseXPay;
    QString InvNoPrintS2;
    QString CheckSetS2;
    double CheckLastOrderTime = 0;
    QString UseItemReturn;
    QString CalcWeekDayNS;
    QString CustApp;
    QString AutoAddS2item;
    QString AutoSet;
};

extern StoreValues gVE3;

// The store code under the name the posting code knows it by.
inline const QString& gStoreID = gVE3.StoreID;

// Loads the store parameters once at start-up in in-store mode, right after the dialect is set:
// repairs a business date that is not a date, settles the workstation identifier and resets the
// customer display's port. A failure is written as "fdVE3_InitVE3" with the warning box and
// ends the loader; start-up goes on.
void InitVE3();

} // namespace app::fdVE3
