/*
 * Plays a scripted clerk's steps against the real main window and checks, after each step, the
 * five invariants whose texts are PageDate, Saved, Sent, NoSilentDrop and Told. A Clerk keeps a
 * Model of what the date box, the page and the store should hold. For each step, play snapshots
 * the page, the order file, the database and head office, acts through real clicks and keys, then
 * runs expectPage, checkSave, checkHeadOffice and checkSendStatus in that order, and the first
 * finding wins. After a finding, resync adopts what the program shows, so later steps are judged
 * from there. The free function play runs a whole list in a World of its own, and shrink replays
 * shorter lists to find one that still breaks the same invariant.
 */
#include "support/RandomClerk.h"
#include "support/RandomClerkWorld.h"

#include "app/fmZOZE.h"
#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace randomclerk {

namespace {

using testsupport::control;

// Both questions are found by the start of their text. A status line equal to one of the success
// texts must not follow a send that left a batch missing.
const QString SendQuestion = QStringLiteral("是否要將訂貨/生產資料回傳總公司?");
const QString BatchesQuestion = QStringLiteral("總部已收到且傳送後未修改");
const QStringList SuccessTexts{QStringLiteral("已存檔"), QStringLiteral("檔案傳送完畢")};

// ---- the model and the checks --------------------------------------------------------------

struct Model {
    // The date the program is expected to open on, in DateFormat, fixed in begin.
    QString tomorrow;
    QString boxText;  // what the date box shows
    QString pageDate; // the date whose order the page holds
    Order page;       // the quantities the page shows
    // True once the page's entries differ from what was loaded or saved. While it is set, a step
    // that loses entries needs a question answered yes.
    bool unsaved = false;
    QMap<QString, Order> saved; // the order of each date as the store keeps it
    QSet<QString> refused;      // remote: dates whose file the program does not read
    // Dates whose kept order the page could not show (a refused file, a failed recall): a
    // save must not replace it unasked.
    QSet<QString> unshown;
    QStringList products; // the clerk's products
};

// What the page, the stores and head office held before a step.
struct Before {
    Order page;
    QString file;
    Order database;
    QMap<QString, Order> headOffice;
};

class Clerk {
public:
    explicit Clerk(World& world)
        : m_world(world)
    {}
    bool begin(QString& failure);
    std::optional<Finding> play(int index, const Step& step);
    // Takes what the program shows and keeps as the model's, after a finding.
    void resync();
    // The windows of the step, their answers, and the status line.
    QString whatWasSaid() const;

private:
    app::fmZOZE& window() const { return *m_world.window; }
    platform::FlexGrid& grid() const { return testsupport::grid(window(), QStringLiteral("fgOrder")); }
    QLineEdit& dateBox() const { return control<QLineEdit>(window(), QStringLiteral("txtOrderDate")); }
    void click(const QString& button) const
    {
        QTest::mouseClick(&control<QPushButton>(window(), button), Qt::LeftButton);
    }
    // Three rounds of posting and processing let events that post further events, such as a focus
    // change, run out before a check looks at the window.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    Before snapshot();
    // Steps name tomorrow by the Tomorrow token, because the real date is known only when the run
    // begins.
    QString resolve(const QString& date) const { return date == Tomorrow ? m_model.tomorrow : date; }
    // The date a typed text names once completed ("" for none): slashes, eight or six digits.
    QString dateOfTyped(const QString& typed) const;
    Order expectedOf(const QString& date) const { return m_model.saved.value(date); }
    bool hasOrder(const QString& date) const;
    int productRow(int product) const;

    void act(const Step& step);
    void typeInto(int product, int batch, const QString& text);
    void typeDate(const QString& text);

    std::optional<Finding> expectPage(const Step& step, const Before& before);
    // The page after a step that may replace it: one of `allowed`, and unsaved entries gone
    // only after a yes. An entry of the clerk's own is no replacement.
    std::optional<Finding> expectReplaced(const Before& before, const QString& what, bool goesOn,
                                          const QList<Order>& allowed, bool replaces = true);
    // After a recall of `date`: whether the page shows its kept order, or could not.
    void noteShown(const QString& date);
    // Keys and clicks reach the page only while the date box lets the focus go: a date it
    // refuses takes the focus back, and the click with it.
    bool boxLetsGo() const { return m_model.boxText == m_model.pageDate; }
    std::optional<Finding> checkSave(const Step& step, const Before& before);
    std::optional<Finding> checkHeadOffice(const Step& step, const Before& before);
    std::optional<Finding> checkSendStatus();

    World& m_world;
    Model m_model;
    // Stays -1 until play takes the first step.
    int m_step = -1;
    QString m_pageDateBefore;      // the page's date when the step began
    bool m_restarted = false;      // the last restart closed the window and opened a new one
    bool m_lastWasFtpDown = false; // the FTP server is down for the step after
};

// Whether an entry the page held is gone or changed; entries that only came are no loss.
bool dropsEntries(const Order& before, const Order& now)
{
    // Compares batch by batch and line by line; e.g. before {1:{x:3}} and now {1:{x:3,y:2}} is no
    // drop, but now {1:{x:4}} or an empty order is.
    for (auto batch = before.cbegin(); batch != before.cend(); ++batch) {
        for (auto line = batch->cbegin(); line != batch->cend(); ++line) {
            if (now.value(batch.key()).value(line.key()) != line.value())
                return true;
        }
    }
    return false;
}

Finding finding(int step, const QString& invariant, const QString& detail)
{
    return Finding{step, invariant, detail};
}

// Each text is both the finding's message and the key shrink compares, to decide whether a shorter
// list still breaks the same rule.
const QString PageDate = QStringLiteral("the page shows only the order of the date in the date box");
const QString Saved = QStringLiteral("\"已存檔\" means the order file and the database hold the grid");
const QString Sent = QStringLiteral("head office holds what the grid showed when the batch was sent");
const QString NoSilentDrop = QStringLiteral("nothing typed is dropped without a question answered yes");
const QString Told = QStringLiteral("every failure is told, and no success text follows it");

bool Clerk::begin(QString& failure)
{
    m_model.tomorrow = QDate::currentDate().addDays(1).toString(DateFormat);
    m_model.boxText = m_model.tomorrow;
    m_model.pageDate = m_model.tomorrow;
    if (!m_world.inStore()) {
        // Remote, the files of these two dates are never read, so the model treats those dates as
        // having no order to show or copy.
        m_model.refused = {DamagedDate, OtherLayoutDate};
    }
    // The first products of the catalogue, and the first two that share a name in different
    // types: the clerk's entries must stay with the product they were typed for.
    const platform::FlexGrid& order = grid();
    QHash<QString, QString> firstOfName;
    QStringList twins;
    // Row 0 is the header. The first ClerkProducts-2 products are taken in grid order, and the
    // last two places go to the first pair of products whose trimmed item names match.
    for (int row = 1; row < order.rows(); ++row) {
        if (order::isTypeRow(order, row))
            continue;
        const QString name = order.textMatrix(row, order::col::ItemName).trimmed();
        if (m_model.products.size() < ClerkProducts - 2)
            m_model.products << productKey(order, row);
        if (twins.isEmpty() && firstOfName.contains(name))
            twins = {firstOfName.value(name), productKey(order, row)};
        if (!firstOfName.contains(name))
            firstOfName.insert(name, productKey(order, row));
    }
    m_model.products << twins;
    // Fewer than ClerkProducts means the catalogue has too few products or has no such pair.
    if (m_model.products.size() < ClerkProducts) {
        failure = QStringLiteral("the catalogue has fewer than %1 products").arg(ClerkProducts);
        return false;
    }
    // What the store holds before the clerk starts: remote, the files found; in the store, the
    // purchase orders seeded.
    for (const QString& date : OrderDates + QStringList{m_model.tomorrow}) {
        if (m_world.inStore())
            m_model.saved[date] = m_world.databaseOrder(date);
        else if (const std::optional<Order> file = m_world.fileOrder(date))
            m_model.saved[date] = *file;
    }
    m_model.page = orderOf(order);
    // The page must open on tomorrow's kept order; otherwise the model has no true starting point
    // for the steps.
    if (m_model.page != expectedOf(m_model.tomorrow)) {
        failure = QStringLiteral("the page starts with ") + orderText(m_model.page);
        return false;
    }
    return true;
}

QString Clerk::dateOfTyped(const QString& typed) const
{
    const QString text = resolve(typed);
    static const QRegularExpression slashes(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    QDate day;
    if (slashes.match(text).hasMatch())
        day = QDate::fromString(text, DateFormat);
    else if (text.size() == 8)
        day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    else if (text.size() == 6)
        return dateOfDigits(text, QStringLiteral("yyMMdd"));
    return day.isValid() ? day.toString(DateFormat) : QString();
}

bool Clerk::hasOrder(const QString& date) const
{
    // A refused date's file is never read, so it never offers an order to recall or copy.
    if (m_model.refused.contains(date))
        return false;
    // A file holds an order, empty or not; the store's tables have none without a line.
    return m_world.inStore() ? !expectedOf(date).isEmpty() : m_model.saved.contains(date);
}

int Clerk::productRow(int product) const
{
    const platform::FlexGrid& order = grid();
    // Finds the row by product key rather than row number, so an entry follows its product
    // wherever that product's row now is. Returns -1 when the product is gone from the grid.
    for (int row = 1; row < order.rows(); ++row) {
        if (!order::isTypeRow(order, row) && productKey(order, row) == m_model.products.value(product))
            return row;
    }
    return -1;
}

Before Clerk::snapshot()
{
    Before before;
    // Taken before the step acts, for the page's date at that moment. The save and head-office
    // checks compare against it.
    before.page = orderOf(grid());
    before.file = m_world.fileState(m_model.pageDate);
    if (m_world.inStore())
        before.database = m_world.databaseOrder(m_model.pageDate);
    before.headOffice = m_world.headOffice();
    return before;
}

void Clerk::typeInto(int product, int batch, const QString& text)
{
    const int row = productRow(product);
    // An unknown product, or a box that keeps the focus, makes the step type nothing, which is
    // also what expectPage expects in that case.
    if (row < 0 || !boxLetsGo())
        return;
    auto& view = control<platform::FlexGridView>(window(), QStringLiteral("fgOrder"));
    // The clerk's click into the grid takes the focus from the date box.
    view.setFocus();
    settle();
    // The current row and column are set on the grid before typing, so typeEntry writes into that
    // product's batch cell.
    grid().setRow(row);
    grid().setCol(order::batchColumn(batch));
    testsupport::typeEntry(view, text);
}

void Clerk::typeDate(const QString& text)
{
    QLineEdit& box = dateBox();
    // Clicking first gives the box the focus as the clerk would. Selecting all makes the typed
    // text replace the old text, and Return commits it.
    QTest::mouseClick(&box, Qt::LeftButton);
    settle();
    box.selectAll();
    QTest::keyClicks(&box, resolve(text));
    QTest::keyClick(&box, Qt::Key_Return);
}

void Clerk::act(const Step& step)
{
    switch (step.action) {
    case Action::Type:
        return typeInto(step.product, step.batch, step.text);
    case Action::Clear:
        return typeInto(step.product, step.batch, QString());
    case Action::Date:
        return typeDate(step.text);
    case Action::ClearPage:
        return click(QStringLiteral("cmdClear"));
    case Action::Copy:
        // An empty text copies with no date picked. Otherwise the clerk is given the date to pick,
        // resolved from the Tomorrow token if needed.
        if (!step.text.isEmpty())
            m_world.clerk.setPick(QDate::fromString(resolve(step.text), DateFormat));
        return click(QStringLiteral("cmdCopyOrder"));
    case Action::Suggest:
        return click(QStringLiteral("cmdSuggest"));
    case Action::Download:
        return click(QStringLiteral("cmdLoadMenu"));
    case Action::Save:
        return click(QStringLiteral("cmdSaveOrder"));
    case Action::Send:
        return click(m_world.inStore() ? QStringLiteral("cmdSendJVX") : QStringLiteral("cmdSend"));
    case Action::SetTime:
        // The batch's column is made current before the click, and the step's text goes to the
        // clerk's keys for the button to act on.
        grid().setCol(order::batchColumn(step.batch));
        m_world.clerk.setKeys(step.text);
        return click(QStringLiteral("cmdSetTime"));
    case Action::Restart:
        // closeWindow reports whether the window really closed. A refused close starts nothing
        // new, and expectPage then expects the page unchanged.
        m_restarted = m_world.closeWindow();
        if (m_restarted) {
            QString failure;
            if (!m_world.startWindow(failure))
                qWarning("the program did not start again: %s", qPrintable(failure));
        }
        return;
    case Action::HostFault:
        return m_world.armHostFault(step.text);
    case Action::DbDrop:
        return m_world.dropDatabaseConnection();
    case Action::FtpDown:
        return m_world.setFtpReachable(false);
    }
}

std::optional<Finding> Clerk::play(int index, const Step& step)
{
    m_step = index;
    m_pageDateBefore = m_model.pageDate;
    // Read before it is overwritten: an FTP server taken down by the previous step stays down for
    // this step and is brought back only after this step has acted.
    const bool ftpWasDown = m_lastWasFtpDown;
    const Before before = snapshot();
    // A window manager gives the main window back its activation when a window over it
    // closes; without one the clerk's keys would go nowhere.
    QApplication::setActiveWindow(&window());
    settle();
    // The step's scripted answers are given to the clerk before acting, so any question the action
    // raises finds them.
    m_world.clerk.beginStep(step.answers);
    act(step);
    settle();
    // A restart whose new window failed to start leaves no window, and every later check needs
    // one.
    if (!m_world.window)
        return finding(index, Told, QStringLiteral("the program did not start again"));
    // The status line after the step is recorded here, for told() and for the save and send
    // checks.
    m_world.clerk.statuses() << testsupport::statusLine(window());
    if (ftpWasDown)
        m_world.setFtpReachable(true);
    m_lastWasFtpDown = step.action == Action::FtpDown;
    // The checks run in order and the first finding ends the chain. That finding then gets the
    // description of what the clerk saw added to it.
    std::optional<Finding> broken = expectPage(step, before);
    if (!broken)
        broken = checkSave(step, before);
    if (!broken)
        broken = checkHeadOffice(step, before);
    if (!broken)
        broken = checkSendStatus();
    if (broken)
        broken->detail += QStringLiteral("\n    (what the clerk saw: %1)").arg(whatWasSaid());
    return broken;
}

QString Clerk::whatWasSaid() const
{
    QStringList said;
    for (const Asked& asked : m_world.clerk.asked())
        said << (asked.question
                     ? QStringLiteral("question \"%1\" answered %2").arg(asked.text, answerName(asked.answer))
                     : QStringLiteral("window \"%1\"").arg(asked.text));
    said << QStringLiteral("status line \"%1\"").arg(testsupport::statusLine(window()));
    // "\r\n" breaks become " / ", so the description stays on one line of the finding.
    return said.join(QStringLiteral("; ")).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
}

// True when any window or any recorded status line of this step reads as a failure, as saysFailure
// judges it.
bool told(StepClerk& clerk)
{
    const auto windowSays = [](const Asked& a) { return saysFailure(a.text); };
    return std::any_of(clerk.asked().cbegin(), clerk.asked().cend(), windowSays) ||
           std::any_of(clerk.statuses().cbegin(), clerk.statuses().cend(), saysFailure);
}

std::optional<Finding> Clerk::expectReplaced(const Before& before, const QString& what, bool goesOn,
                                             const QList<Order>& allowed, bool replaces)
{
    const Order now = orderOf(grid());
    // The no-silent-drop rule applies only when the step may replace the page, the clerk had
    // unsaved entries, and some of those entries vanished; any question answered yes excuses it.
    if (replaces && m_model.unsaved && dropsEntries(before.page, now) &&
        !anyQuestionYes(m_world.clerk.asked()))
        return finding(m_step, NoSilentDrop,
                       what + QStringLiteral(" dropped the unsaved entries (") + orderText(before.page) +
                           QStringLiteral(") without a question answered yes; the page now: ") +
                           orderText(now));
    if (!allowed.contains(now)) {
        QStringList expected;
        for (const Order& order : allowed) {
            // The expected list marks the option equal to the old page and drops duplicates; e.g.
            // allowed {old, old, empty} reads as two options.
            const QString text = order == before.page
                                     ? QStringLiteral("the page as it was, ") + orderText(order)
                                     : orderText(order);
            if (!expected.contains(text))
                expected << text;
        }
        return finding(m_step, PageDate,
                       what + (goesOn ? QString() : QStringLiteral(" (refused by the clerk)")) +
                           QStringLiteral(": the page shows ") + orderText(now) +
                           QStringLiteral("; expected ") + expected.join(QStringLiteral(" or ")) +
                           QStringLiteral("; against the first: ") + orderDifference(now, allowed.first()));
    }
    // Only a page that matches an allowed order becomes the model's page. On a finding, the model
    // stays as it was until resync.
    m_model.page = now;
    return std::nullopt;
}

void Clerk::noteShown(const QString& date)
{
    // A date is unshown when its file was refused, or when the page came up empty although a
    // non-empty order is kept for it. Any other recall clears the mark.
    if (m_model.refused.contains(date) || (m_model.page.isEmpty() && !expectedOf(date).isEmpty()))
        m_model.unshown.insert(date);
    else
        m_model.unshown.remove(date);
}

std::optional<Finding> Clerk::expectPage(const Step& step, const Before& before)
{
    const QList<Asked>& asked = m_world.clerk.asked();
    const bool goesOn = allQuestionsYes(asked);
    const bool failureTold = told(m_world.clerk);
    std::optional<Finding> broken;
    switch (step.action) {
    case Action::Type:
    case Action::Clear: {
        Order expected = m_model.page;
        // The model changes only when the keys can reach the cell. Passing replaces=false means
        // the clerk's own entry never counts as a replacement.
        if (productRow(step.product) >= 0 && boxLetsGo()) {
            set(expected, step.batch, m_model.products[step.product], order::leadingNumber(step.text));
            m_model.unsaved = true;
        }
        broken = expectReplaced(before, QStringLiteral("the entry"), true, {expected}, false);
        break;
    }
    case Action::Date: {
        const QString date = dateOfTyped(step.text);
        // There are four cases: the page's own date retyped, a text that is no date (the box keeps
        // it and the page stays), a new date with every question answered yes, and a date the
        // clerk refused, which puts the box back.
        if (resolve(step.text) == m_model.pageDate) {
            m_model.boxText = m_model.pageDate;
            broken = expectReplaced(before, QStringLiteral("retyping the date"), true, {before.page});
        } else if (date.isEmpty()) {
            m_model.boxText = resolve(step.text);
            broken = expectReplaced(before, QStringLiteral("a text that is no date"), true, {before.page});
        } else if (goesOn) {
            QList<Order> allowed{expectedOf(date)};
            // Retyped in another form, the same date may be left as it is.
            if (date == m_model.pageDate)
                allowed << before.page;
            // With a failure told, an empty page is also allowed, because the recall could not
            // read the order.
            if (failureTold)
                allowed << Order();
            broken = expectReplaced(before, QStringLiteral("the date ") + date, true, allowed);
            m_model.boxText = date;
            m_model.pageDate = date;
            m_model.unsaved = false;
            noteShown(date);
        } else {
            m_model.boxText = m_model.pageDate;
            broken = expectReplaced(before, QStringLiteral("the date ") + date, false, {before.page});
        }
        break;
    }
    case Action::ClearPage: {
        // If every question is answered yes, the page must be empty; otherwise it must stay as it
        // was. When the box keeps the focus, the click never arrives, so the old page is allowed
        // too.
        QList<Order> allowed{goesOn ? Order() : before.page};
        if (!boxLetsGo())
            allowed << before.page;
        broken = expectReplaced(before, QStringLiteral("清除畫面"), goesOn, allowed);
        if (goesOn && boxLetsGo())
            m_model.unsaved = false;
        break;
    }
    case Action::Copy: {
        const QString from = resolve(step.text);
        QList<Order> allowed{before.page};
        // The copy is expected only when there is a source date, every question is answered yes,
        // and the source has an order; e.g. copying from a refused date allows only the old page
        // or an empty one.
        const bool copies = !from.isEmpty() && goesOn && hasOrder(from);
        if (copies)
            allowed = {expectedOf(from)};
        // A copy that could not read its order leaves the page as it was, or, told, empty.
        if (!from.isEmpty() && goesOn && (failureTold || m_model.refused.contains(from)))
            allowed << before.page << Order();
        if (!boxLetsGo())
            allowed << before.page;
        broken = expectReplaced(
            before, QStringLiteral("複製訂單 from ") + (from.isEmpty() ? QStringLiteral("nothing") : from),
            goesOn, allowed);
        // A copy that left the page as it was does not change unsaved.
        if (copies && m_model.page != before.page)
            m_model.unsaved = true;
        break;
    }
    case Action::Download: {
        QList<Order> allowed{before.page};
        // An empty page is allowed after the download only when nothing was unsaved or some
        // question was answered yes.
        if (!m_model.unsaved || anyQuestionYes(asked))
            allowed << Order();
        broken = expectReplaced(before, QStringLiteral("下載產品"), goesOn, allowed);
        // Entries stay unsaved only if the page came through the download unchanged.
        m_model.unsaved = m_model.unsaved && m_model.page == before.page;
        break;
    }
    case Action::Restart:
        if (m_restarted) {
            // A new window opens on tomorrow's kept order, so the model moves to tomorrow whatever
            // date was shown before.
            QList<Order> allowed{expectedOf(m_model.tomorrow)};
            if (failureTold)
                allowed << Order();
            broken = expectReplaced(before, QStringLiteral("the restart"), true, allowed);
            m_model.boxText = m_model.pageDate = m_model.tomorrow;
            m_model.unsaved = false;
            noteShown(m_model.tomorrow);
        } else {
            broken = expectReplaced(before, QStringLiteral("the refused end"), false, {before.page});
        }
        break;
    case Action::Suggest: {
        // Suggestions fill empty cells only.
        const Order now = orderOf(grid());
        if (dropsEntries(before.page, now))
            return finding(m_step, NoSilentDrop,
                           QStringLiteral("建議量 changed cells that held quantities: ") +
                               orderDifference(now, before.page));
        // Any cell the suggestion filled makes the page unsaved.
        m_model.unsaved = m_model.unsaved || now != before.page;
        m_model.page = now;
        break;
    }
    default:
        broken = expectReplaced(before, actionName(step.action), true, {before.page});
        break;
    }
    // A date refused or taken wrongly tells more than the quantities that follow from it.
    if (dateBox().text() != m_model.boxText && (!broken || broken->invariant == PageDate))
        return finding(m_step, PageDate,
                       QStringLiteral("the date box shows \"%1\"; expected \"%2\" with its order")
                           .arg(dateBox().text(), m_model.boxText));
    return broken;
}

std::optional<Finding> Clerk::checkSave(const Step& step, const Before& before)
{
    if (step.action != Action::Save)
        return std::nullopt;
    const QString& date = m_model.pageDate;
    const QStringList& statuses = m_world.clerk.statuses();
    const Order now = orderOf(grid());
    const QString file = m_world.fileState(date);
    const Order database = m_world.inStore() ? m_world.databaseOrder(date) : Order();
    // Replaced means the step changed the order file of the page's date or, in the store, its
    // database order.
    const bool replaced = file != before.file || (m_world.inStore() && database != before.database);
    // Overwriting an order that the page could not show needs some question answered yes.
    if (replaced && m_model.unshown.contains(date) && !anyQuestionYes(m_world.clerk.asked()))
        return finding(
            m_step, NoSilentDrop,
            QStringLiteral("the save replaced the kept order of %1 (file: %2; database: %3), which the "
                           "page could not show, without a question answered yes")
                .arg(date, before.file, orderText(before.database)));
    // Once the status reports the save, the file, and in the store the database, must equal the
    // grid exactly.
    if (statuses.contains(QStringLiteral("已存檔"))) {
        if (file != orderText(now))
            return finding(m_step, Saved,
                           QStringLiteral("the order file of %1 holds %2; the grid shows %3")
                               .arg(date, file, orderText(now)));
        if (m_world.inStore() && database != now)
            return finding(m_step, Saved,
                           QStringLiteral("the database holds for %1 %2; the grid shows %3")
                               .arg(date, orderText(database), orderText(now)));
        // A confirmed save makes the grid the kept order and clears the refused, unshown and
        // unsaved marks for that date.
        m_model.saved[date] = now;
        m_model.refused.remove(date);
        m_model.unshown.remove(date);
        m_model.unsaved = false;
        return std::nullopt;
    }
    if (replaced)
        return finding(
            m_step, Told,
            QStringLiteral("the save changed the store of %1 without \"已存檔\": file %2 (was %3), "
                           "database %4 (was %5)")
                .arg(date, file, before.file, orderText(database), orderText(before.database)));
    // A save that changed nothing, opened no window and left an empty status line counts as saying
    // nothing.
    if (m_world.clerk.asked().isEmpty() && statuses.constLast().isEmpty())
        return finding(m_step, Told,
                       QStringLiteral("the save of %1 saved nothing and said nothing").arg(date));
    return std::nullopt;
}

std::optional<Finding> Clerk::checkHeadOffice(const Step& step, const Before& before)
{
    const QMap<QString, Order> after = m_world.headOffice();
    QList<std::pair<QString, int>> changed;
    // Dates are taken from both sides, so batches that appeared and batches that vanished are both
    // seen. Each of the Batches batches is compared.
    QSet<QString> dates(before.headOffice.keyBegin(), before.headOffice.keyEnd());
    dates.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    for (const QString& date : dates) {
        for (int batch = 1; batch <= Batches; ++batch) {
            if (before.headOffice.value(date).value(batch) != after.value(date).value(batch))
                changed.append({date, batch});
        }
    }
    const QList<Asked>& asked = m_world.clerk.asked();
    const Asked* sendQuestion = questionStarting(asked, SendQuestion);
    const Asked* batchesQuestion = questionStarting(asked, BatchesQuestion);
    // Closing or escaping the batch question counts as sending nothing.
    const bool batchesClosed = batchesQuestion && (batchesQuestion->answer == Answer::Close ||
                                                   batchesQuestion->answer == Answer::Esc);
    // A send happens on the send button, or on a save whose send question got OK, unless the batch
    // question was closed.
    const bool sending = (step.action == Action::Send || (step.action == Action::Save && sendQuestion &&
                                                          sendQuestion->answer == Answer::Ok)) &&
                         !batchesClosed;
    const QString& date = m_model.pageDate;
    // In the store, head office is compared with the posted database order; remote, with the grid.
    const Order source = m_world.inStore() ? m_world.databaseOrder(date) : orderOf(grid());
    // Every changed batch must come from a send, belong to the page's date, and equal the source.
    for (const auto& [heldDate, batch] : changed) {
        const QString got = QStringLiteral("head office got batch %1 of %2 (%3)")
                                .arg(batch)
                                .arg(heldDate, orderText(Order{{batch, after.value(heldDate).value(batch)}}));
        if (!sending)
            return finding(
                m_step, Sent,
                got + (batchesClosed
                           ? QStringLiteral(" though the clerk closed the question which batches to send")
                           : QStringLiteral(" though the clerk sent nothing")));
        if (heldDate != date)
            return finding(m_step, Sent, got + QStringLiteral(" while the page held the order of ") + date);
        if (after.value(heldDate).value(batch) != source.value(batch))
            return finding(
                m_step, Sent,
                got + QStringLiteral("; the %1 holds %2")
                          .arg(m_world.inStore() ? QStringLiteral("posted order") : QStringLiteral("grid"),
                               orderText(Order{{batch, source.value(batch)}})));
    }
    // Missing batches are looked for only after a send, and only while the box still shows the
    // page's date.
    if (!sending || dateBox().text() != date)
        return std::nullopt;
    QList<int> missing;
    for (int batch = 1; batch <= Batches; ++batch) {
        // A batch counts as chosen in the store, when there was no batch question, after Cancel on
        // that question, or when head office held something other than the source before the step.
        const bool chosen = m_world.inStore() || !batchesQuestion ||
                            batchesQuestion->answer == Answer::Cancel ||
                            before.headOffice.value(date).value(batch) != source.value(batch);
        // An empty batch in the source is never counted as missing.
        if (chosen && !source.value(batch).isEmpty() && after.value(date).value(batch) != source.value(batch))
            missing << batch;
    }
    if (missing.isEmpty())
        return std::nullopt;
    QStringList names;
    for (const int batch : missing)
        names << QString::number(batch);
    // A missing batch is a finding only if nothing told the clerk, or if the last status line is a
    // success text.
    if (!told(m_world.clerk))
        return finding(m_step, Told,
                       QStringLiteral("head office lacks batch %1 of %2 after the send, and nothing said so")
                           .arg(names.join(u','), date));
    if (SuccessTexts.contains(m_world.clerk.statuses().constLast()))
        return finding(m_step, Told,
                       QStringLiteral("head office lacks batch %1 of %2, yet the status line says \"%3\"")
                           .arg(names.join(u','), date, m_world.clerk.statuses().constLast()));
    return std::nullopt;
}

std::optional<Finding> Clerk::checkSendStatus()
{
    // Skipped while the box and the page name different dates.
    if (dateBox().text() != m_model.pageDate)
        return std::nullopt;
    // A label line that claims a batch number, e.g. 2, passes only if head office's batch 2 equals
    // the grid's batch 2.
    static const QRegularExpression claim(QStringLiteral("^批次(\\d+): (已傳送|已上傳)"));
    const Order held = m_world.headOffice().value(m_model.pageDate);
    const Order page = orderOf(grid());
    for (const QString& line :
         control<QLabel>(window(), QStringLiteral("lblSendStatus")).text().split(u'\n')) {
        const QRegularExpressionMatch match = claim.match(line);
        if (!match.hasMatch())
            continue;
        const int batch = match.captured(1).toInt();
        if (held.value(batch) != page.value(batch))
            return finding(
                m_step, Sent,
                QStringLiteral("the page says \"%1\" for %2, but head office holds %3 and the grid shows %4")
                    .arg(line, m_model.pageDate, orderText(Order{{batch, held.value(batch)}}),
                         orderText(Order{{batch, page.value(batch)}})));
    }
    return std::nullopt;
}

} // namespace

QString Finding::toText() const
{
    // Steps are counted from 1 in the text, so index 0 prints as step 1.
    return QStringLiteral("after step %1: %2\n    %3").arg(step + 1).arg(invariant, detail);
}

void Clerk::resync()
{
    // A date the box refused leaves the page with the order it had.
    m_model.boxText = dateBox().text();
    // A box text that is not a valid date leaves the page on the date it had when the step began.
    m_model.pageDate =
        QDate::fromString(m_model.boxText, DateFormat).isValid() ? m_model.boxText : m_pageDateBefore;
    m_model.page = orderOf(grid());
    // The kept order is read again from the store, so the model follows whatever the failing step
    // left there.
    if (m_world.inStore())
        m_model.saved[m_model.pageDate] = m_world.databaseOrder(m_model.pageDate);
    else if (const std::optional<Order> file = m_world.fileOrder(m_model.pageDate))
        m_model.saved[m_model.pageDate] = *file;
}

Outcome play(Store store, const QList<Step>& steps, bool goOn)
{
    // The restart closes the only window; the program it stands for ends there, the test not.
    QApplication::setQuitOnLastWindowClosed(false);
    Outcome outcome;
    // Every call builds its own World, so each replay in shrink starts by setting up again.
    World world(store);
    if (!world.setUp(outcome.setupFailure))
        return outcome;
    Clerk clerk(world);
    if (!clerk.begin(outcome.setupFailure))
        return outcome;
    outcome.setUp = true;
    // Without goOn the loop stops after the first finding. With goOn, later findings go to later,
    // and the model is resynced after each finding.
    for (int i = 0; i < steps.size() && (goOn || !outcome.finding); ++i) {
        const std::optional<Finding> found = clerk.play(i, steps[i]);
        if (!found)
            continue;
        if (outcome.finding)
            outcome.later << *found;
        else
            outcome.finding = found;
        clerk.resync();
    }
    return outcome;
}

QList<Step> shrink(Store store, const QList<Step>& steps, Finding& finding)
{
    // Steps after the finding's step cannot have caused it, so the search starts with them cut
    // off.
    QList<Step> shortest = steps.mid(0, finding.step + 1);
    // A candidate counts only if it breaks the same invariant. It is then cut after its own
    // finding step and becomes the new shortest list, and finding is updated to match.
    const auto stillBreaks = [&](const QList<Step>& candidate) {
        const Outcome outcome = play(store, candidate);
        if (!outcome.finding || outcome.finding->invariant != finding.invariant)
            return false;
        shortest = candidate.mid(0, outcome.finding->step + 1);
        finding = *outcome.finding;
        return true;
    };
    // Drop runs of steps, long ones first; a run that can go is dropped and the same length
    // tried again from there, until single steps stay.
    for (qsizetype run = std::max<qsizetype>(1, shortest.size() / 2); run >= 1; run /= 2) {
        for (qsizetype start = 0; start < shortest.size();) {
            QList<Step> candidate = shortest.mid(0, start) + shortest.mid(start + run);
            // An empty candidate is never played; start simply moves on.
            if (candidate.isEmpty() || !stillBreaks(candidate))
                start += run;
        }
    }
    // Then the answers a step does not need: without them every question gets OK.
    for (qsizetype i = 0; i < shortest.size(); ++i) {
        // Each step's answers are cleared in turn, and they stay cleared only if the same failure
        // remains.
        if (shortest[i].answers.isEmpty())
            continue;
        QList<Step> candidate = shortest;
        candidate[i].answers.clear();
        stillBreaks(candidate);
    }
    return shortest;
}

} // namespace randomclerk
