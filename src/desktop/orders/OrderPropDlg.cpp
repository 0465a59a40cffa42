/*
 * Builds and runs the modal dialog that edits an order's header on four tab pages: requisites,
 * technical defaults picked from catalog tables, currency with rates and VAT, and notes. Execute
 * calls Prepare to copy the order's values into the controls and remember its opening currency,
 * number and date, then runs the dialog, and on OK turns the controls back into a TOrderProps
 * through Props and writes them into the order. The currency page edits a working copy of the
 * rates in FRates through one number editor laid over the chosen row. FEditRow marks that row and
 * FCancelled tells whether Escape discards the edit. done keeps the dialog open until the order
 * number and the rates pass validation.
 */
#include "desktop/orders/OrderPropDlg.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/foundation/Error.h"
#include "core/model/vxfOrder.h"
#include "desktop/common/DateEdit.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/NumEdit.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

// ---------------------------------------------------------------------------------------------
// Dialog

namespace {

// Creates a line edit owned by the page and sets its object name, so the control can be found by
// that name.
QLineEdit* TextEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// A code list's key as the order keeps it (none: 0).
int32_t CodeOfKey(const QString& key)
{
    // Surrounding blanks are trimmed first, so " 3 " gives 3. Empty or non-numeric text gives 0
    // through toInt.
    return key.trimmed().toInt();
}

// A list of a catalog table's rows keyed by one field and showing another, read under the filter
// of the moment (a fixed list reads them once, when its key is set); the table is left as it
// was. The key is kept even when the table lacks its row.
TLookupCombo* Lookup(QWidget* parent, const char* name, TTable* table, const char* key, const char* shown,
                     bool fixed = false, std::function<QString()> filter = {})
{
    // The lambdas capture the table pointer, both field names and the filter by value. The table
    // must therefore outlive the combo. The filter runs on each Rows call, so a filter that reads
    // another combo follows that combo's current key.
    auto* combo = new TLookupCombo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumContentsLength(24);
    combo->Fixed = fixed;
    // Without a table, which happens when no data module exists, the combo gets no Rows or KeyText
    // callbacks.
    if (table) {
        const QString keyField = QLatin1String(key), shownField = QLatin1String(shown);
        combo->Rows = [=] { return LookupRows(*table, keyField, shownField, filter ? filter() : QString()); };
        combo->KeyText = [=](const QString& k) { return LookupText(*table, keyField, shownField, k); };
    }
    return combo;
}

} // namespace

// Each Make…Page call creates its page's controls and stores them in the members. All of them run
// here, before Prepare or any handler uses those pointers.
TOrderPropDlg::TOrderPropDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OrderPropDlg"));
    setWindowTitle(QStringLiteral("Заказ"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TS_1 = MakeRequisitesPage();
    TS_2 = MakeTechPage();
    TS_5 = MakeCurrencyPage();
    TS_7 = MakeNotesPage();
    PageControl->addTab(TS_1, QStringLiteral("Реквизиты"));
    PageControl->addTab(TS_2, QStringLiteral("Тех. данные"));
    PageControl->addTab(TS_5, QStringLiteral("Валюта"));
    PageControl->addTab(TS_7, QStringLiteral("Примечания"));
    // FormCreate: the first page.
    PageControl->setCurrentIndex(0);

    // OK is the default button, so a plain Enter in a line edit accepts the dialog. Acceptance
    // always goes through the checks in done.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    // QDialog::accept calls the virtual done with Accepted, so the validation in done also covers
    // OK.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(buttons);
    resize(560, 430);
}

QWidget* TOrderPropDlg::MakeRequisitesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_1"));
    OrderNoEdit = TextEdit(page, "OrderNoEdit");
    OrderNoEdit->setToolTip(QStringLiteral("Ctrl+Enter: номер последнего заказа"));
    // The dialog filters this edit's keys, so Ctrl+Enter shows the last order number instead of
    // pressing OK.
    OrderNoEdit->installEventFilter(this);
    RegDateCheck = new QCheckBox(page);
    RegDateCheck->setObjectName(QStringLiteral("RegDateCheck"));
    RegDateEdit = new TDateEdit(page);
    RegDateEdit->setObjectName(QStringLiteral("RegDateEdit"));
    RegDateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    RegDateEdit->setCalendarPopup(true);
    // The date editor is usable only while the check box is ticked.
    connect(RegDateCheck, &QCheckBox::toggled, RegDateEdit, &QWidget::setEnabled);
    AltOrderNoEdit = TextEdit(page, "AltOrderNoEdit");
    CustomerEdit = TextEdit(page, "CustomerEdit");
    ObjectNameEdit = TextEdit(page, "ObjectNameEdit");
    AddressEdit = TextEdit(page, "AddressEdit");
    PhonesEdit = TextEdit(page, "PhonesEdit");
    RemEdit = TextEdit(page, "RemEdit");
    RemEdit->setMaxLength(OrderRemLength);

    auto* number = new QHBoxLayout;
    number->addWidget(OrderNoEdit, 1);
    number->addSpacing(12);
    number->addWidget(new QLabel(QStringLiteral("От"), page));
    number->addWidget(RegDateCheck);
    number->addWidget(RegDateEdit);
    // The service number and the label fields are capped at 22 average characters of the dialog
    // font.
    const int shortWidth = fontMetrics().averageCharWidth() * 22;
    AltOrderNoEdit->setMaximumWidth(shortWidth);
    RemEdit->setMaximumWidth(shortWidth);

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Заказ №"), number);
    form->addRow(QStringLiteral("Служебный №"), AltOrderNoEdit);
    form->addRow(QStringLiteral("Заказчик"), CustomerEdit);
    form->addRow(QStringLiteral("Наименование объекта"), ObjectNameEdit);
    form->addRow(QStringLiteral("Адрес объекта"), AddressEdit);
    form->addRow(QStringLiteral("Контактный телефон"), PhonesEdit);
    form->addRow(QStringLiteral("Метка"), RemEdit);
    return page;
}

QWidget* TOrderPropDlg::MakeTechPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_2"));
    // With no data module, table() yields null for every member, and each combo below is built
    // without rows.
    TDM* dm = HasDM() ? &DM() : nullptr;
    auto table = [dm](TTable TDM::*member) { return dm ? &(dm->*member) : nullptr; };
    // FurnSysFilter() is called each time the furniture system rows are read, not once here.
    FurnSysEdit = Lookup(page, "FurnSysEdit", table(&TDM::T_SysList), "ID", "Name", false, [] { return FurnSysFilter(); });
    MaterialEdit = Lookup(page, "MaterialEdit", table(&TDM::T_Material), "ID", "Name");
    // The profile-system rows depend on the furniture system chosen at the moment they are read.
    // Changing FurnSysEdit therefore changes which rows this list offers. The same holds for the
    // decor colour and the handle lists.
    ProfSysEdit = Lookup(page, "ProfSysEdit", table(&TDM::T_SysProf), "SchlSysID", "Name", false,
                         [this] { return ProfSysFilter(FurnSysEdit->Key()); });
    ProfSysEdit->Clearable = true;
    FurnColorEdit = Lookup(page, "FurnColorEdit", table(&TDM::T_SysColor), "ID", "ColorName", false,
                           [this] { return FurnColorFilter(FurnSysEdit->Key()); });
    InnerProfColorEdit = Lookup(page, "InnerProfColorEdit", table(&TDM::T_Color), "Color", "Name");
    OuterProfColorEdit = Lookup(page, "OuterProfColorEdit", table(&TDM::T_Color), "Color", "Name");
    HandleEdit = Lookup(page, "HandleEdit", table(&TDM::T_FrnComp), "ID", "Name", false,
                        [this] { return HandleFilter(FurnSysEdit->Key()); });
    HandleEdit->Clearable = true;
    // These four lists are fixed and have no filter, so their rows are read once, when Prepare
    // sets the key.
    FalzCombo = Lookup(page, "FalzCombo", table(&TDM::T_FalzList), "ID", "Name", true);
    DornCombo = Lookup(page, "DornCombo", table(&TDM::T_DornList), "ID", "Name", true);
    StulpTypeCombo = Lookup(page, "StulpTypeCombo", table(&TDM::T_StulpList), "ID", "Name", true);
    OpenTypeCombo = Lookup(page, "OpenTypeCombo", table(&TDM::T_OpenList), "ID", "Name", true);

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Фурнитура"), FurnSysEdit);
    form->addRow(QStringLiteral("Материал"), MaterialEdit);
    form->addRow(QStringLiteral("Система отв. планок"), ProfSysEdit);
    form->addRow(QStringLiteral("Цвет декор. накладок"), FurnColorEdit);
    form->addRow(QStringLiteral("Цвет профиля (изнутри)"), InnerProfColorEdit);
    form->addRow(QStringLiteral("Цвет профиля (снаружи)"), OuterProfColorEdit);
    form->addRow(QStringLiteral("Ручка"), HandleEdit);
    form->addRow(QStringLiteral("Параметры фальца: "), FalzCombo);
    form->addRow(QStringLiteral("Дорнмасс: "), DornCombo);
    form->addRow(QStringLiteral("Тип штульпа: "), StulpTypeCombo);
    form->addRow(QStringLiteral("Тип створки: "), OpenTypeCombo);
    return page;
}

QWidget* TOrderPropDlg::MakeCurrencyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_5"));
    // The combo and ListView are filled together in FillRates, so index i in either one is
    // FRates[i].
    CurrencyCombo = new QComboBox(page);
    CurrencyCombo->setObjectName(QStringLiteral("CurrencyCombo"));
    CurrencyCombo->setMinimumContentsLength(12);
    CurrencyCombo->setMaximumWidth(fontMetrics().averageCharWidth() * 24 + 30);
    ListView = new QTreeWidget(page);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(2);
    ListView->setHeaderHidden(true);
    ListView->setRootIsDecorated(false);
    ListView->setAllColumnsShowFocus(true);
    ListView->setColumnWidth(0, fontMetrics().averageCharWidth() * 16);
    ListView->setMaximumWidth(fontMetrics().averageCharWidth() * 44);
    // Through the filter, Enter on the list opens the rate editor, and focus arriving on the list
    // clears FCancelled.
    ListView->installEventFilter(this);
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ListViewClick(item); });
    // The editor is a child of the list's viewport, so its geometry uses the same coordinates as
    // visualItemRect. It stays hidden until ListViewClick places it.
    RateEdit = new TNumEdit(ListView->viewport(), nsFloat, 8, 4);
    RateEdit->setObjectName(QStringLiteral("RateEdit"));
    RateEdit->setAlignment(Qt::AlignRight);
    RateEdit->hide();
    // Through the filter, Enter commits the edit, Escape discards it, and losing focus commits it.
    RateEdit->installEventFilter(this);
    CurrencyBut = new QPushButton(QStringLiteral("Установить текущий курс"), page);
    CurrencyBut->setObjectName(QStringLiteral("CurrencyBut"));
    connect(CurrencyBut, &QPushButton::clicked, this, &TOrderPropDlg::CurrencyButClick);
    NDSTaxEdit = new TNumEdit(page, nsFloat, 5, 2);
    NDSTaxEdit->setObjectName(QStringLiteral("NDSTaxEdit"));
    NDSTaxEdit->setMaximumWidth(fontMetrics().averageCharWidth() * 12 + 12);

    auto* rates = new QVBoxLayout;
    rates->addWidget(new QLabel(QStringLiteral("Курсы валют"), page));
    rates->addWidget(ListView, 1);
    auto* rateButtons = new QHBoxLayout;
    rateButtons->addWidget(CurrencyBut);
    rateButtons->addStretch();
    rates->addLayout(rateButtons);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Валюта"), CurrencyCombo);
    form->addRow(QStringLiteral("Ставка НДС, %"), NDSTaxEdit);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(rates, 1);
    return page;
}

QWidget* TOrderPropDlg::MakeNotesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_7"));
    Memo = new QPlainTextEdit(page);
    Memo->setObjectName(QStringLiteral("Memo"));
    ClearBut = new QPushButton(QStringLiteral("Очистить"), page);
    ClearBut->setObjectName(QStringLiteral("ClearBut"));
    connect(ClearBut, &QPushButton::clicked, this, &TOrderPropDlg::ClearButClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ClearBut);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
    return page;
}

// Must run before exec: it fills every control and records the opening values that Props, done and
// CurrencyButClick compare against.
void TOrderPropDlg::Prepare(const TvxfOrder& order)
{
    const TOrderProps p = ReadOrderProps(order);
    OrderNoEdit->setText(p.OrderNo);
    RegDateCheck->setChecked(p.RegDateSet);
    // setChecked emits toggled only when the state changes. The date editor is therefore enabled
    // explicitly to match the flag.
    RegDateEdit->setEnabled(p.RegDateSet);
    // The date is filled even when the flag is off, so ticking the box later shows the order's
    // date.
    RegDateEdit->setDate(p.RegDate.date());
    AltOrderNoEdit->setText(p.AltOrderNo);
    CustomerEdit->setText(p.Customer);
    ObjectNameEdit->setText(p.ObjectName);
    AddressEdit->setText(p.Address);
    PhonesEdit->setText(p.Phones);
    RemEdit->setText(p.Rem);

    FurnSysEdit->SetKey(p.FurnSys);
    MaterialEdit->SetKey(p.Material);
    ProfSysEdit->SetKey(p.ProfSys);
    FurnColorEdit->SetKey(p.FurnColor);
    InnerProfColorEdit->SetKey(p.InnerProfColor);
    OuterProfColorEdit->SetKey(p.OuterProfColor);
    HandleEdit->SetKey(p.Handle);
    // These codes are kept as integers and shown as text keys. Props turns them back with
    // CodeOfKey, and an empty key gives 0.
    FalzCombo->SetKey(QString::number(p.FalzType));
    DornCombo->SetKey(QString::number(p.DornType));
    StulpTypeCombo->SetKey(QString::number(p.StulpFalzType));
    OpenTypeCombo->SetKey(QString::number(p.FlugelType));

    NDSTaxEdit->SetAsFloat(p.NDSTax);
    FillRates(p.Rates, order.Currency);
    // The note lines are joined with newlines here, and Props splits them on the same character.
    Memo->setPlainText(p.Notes.join(QLatin1Char('\n')));

    // The opening currency is reselected after CurrencyButClick reloads the rates. The opening
    // number goes to ValidateOrderNo next to the edited one. The opening date lets Props keep the
    // time of day.
    FOpeningCurrency = order.Currency;
    FOpeningNo = order.OrderNo;
    FOpeningDate = order.RegDate;
}

// FEditRow is cleared before RateEdit is hidden. If hiding takes focus from the editor, the
// focus-out reaches RateEditExit, finds no row and writes nothing into the rates being replaced.
void TOrderPropDlg::FillRates(const QList<TRateEntry>& rates, int selectCurrency)
{
    FRates = rates;
    FEditRow = -1;
    RateEdit->hide();
    CurrencyCombo->clear();
    ListView->clear();
    int selected = -1;
    for (int i = 0; i < FRates.size(); ++i) {
        const QString name = CurrencyName(FRates.at(i).ID);
        CurrencyCombo->addItem(name);
        auto* item = new QTreeWidgetItem(ListView, {name, RateText(FRates.at(i).Rate)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The first matching ID wins. With IDs [1, 3, 3] and selectCurrency 3, index 1 is
        // selected. With no match the index stays -1, so the combo has no current item and Props
        // reports CurrencyIndex -1.
        if (selected < 0 && FRates.at(i).ID == selectCurrency)
            selected = i;
    }
    CurrencyCombo->setCurrentIndex(selected);
}

TOrderProps TOrderPropDlg::Props() const
{
    TOrderProps p;
    p.OrderNo = OrderNoEdit->text();
    p.AltOrderNo = AltOrderNoEdit->text();
    p.Customer = CustomerEdit->text();
    p.ObjectName = ObjectNameEdit->text();
    p.Address = AddressEdit->text();
    p.Phones = PhonesEdit->text();
    p.Rem = RemEdit->text();
    // An untouched date keeps the order's value, time of day included.
    p.RegDate = RegDateEdit->date() == FOpeningDate.date() ? FOpeningDate : TDateTime::FromDate(RegDateEdit->date());
    // The flag is read on its own, so an unticked box still returns a date.
    p.RegDateSet = RegDateCheck->isChecked();
    p.ProfSys = ProfSysEdit->Key();
    p.InnerProfColor = InnerProfColorEdit->Key();
    p.OuterProfColor = OuterProfColorEdit->Key();
    p.FurnSys = FurnSysEdit->Key();
    p.FurnColor = FurnColorEdit->Key();
    p.Handle = HandleEdit->Key();
    p.Material = MaterialEdit->Key();
    p.FalzType = CodeOfKey(FalzCombo->Key());
    p.DornType = CodeOfKey(DornCombo->Key());
    p.StulpFalzType = CodeOfKey(StulpTypeCombo->Key());
    p.FlugelType = CodeOfKey(OpenTypeCombo->Key());
    p.NDSTax = float(NDSTaxEdit->AsFloat());
    // FRates holds only committed rate edits. done commits an open editor before it calls Props.
    p.Rates = FRates;
    // This is the position in FRates, or -1 when no currency is selected.
    p.CurrencyIndex = CurrencyCombo->currentIndex();
    const QString notes = Memo->toPlainText();
    // An empty memo gives an empty list rather than one empty line, which splitting "" would
    // produce.
    p.Notes = notes.isEmpty() ? QStringList() : notes.split(QLatin1Char('\n'));
    return p;
}

bool TOrderPropDlg::Execute(TvxfOrder& order, bool& priceChanged)
{
    // priceChanged stays false when the dialog is cancelled.
    priceChanged = false;
    Prepare(order);
    if (exec() != QDialog::Accepted)
        return false;
    // Props is read after exec returns, so these are the values that passed the checks in done.
    priceChanged = WriteOrderProps(Props(), order);
    // The accepted values become the defaults of the next new order only when a setup exists.
    if (HasSetup())
        StoreOrderDefaults(order, Setup());
    return true;
}

void TOrderPropDlg::done(int result)
{
    // FormClose: OK only with a number that no other registered order has, and with a VAT rate
    // and rates that can price the order.
    if (result == QDialog::Accepted) {
        // A still-open rate editor is committed first, so the typed value is part of what
        // ValidateOrderRates checks.
        if (FEditRow >= 0)
            RateEditExit();
        QString warning, ratesWarning;
        try {
            // The rates are checked only after the number passes, so one warning is shown at a
            // time, and the number's warning comes first.
            warning = ValidateOrderNo(OrderNoEdit->text(), FOpeningNo);
            if (warning.isEmpty())
                ratesWarning = ValidateOrderRates(Props());
        } catch (const std::exception& e) {
            ShowError(ExceptionText(e));
            return;
        }
        if (!warning.isEmpty()) {
            ShowWarning(warning);
            PageControl->setCurrentWidget(TS_1);
            OrderNoEdit->setFocus();
            return;
        }
        if (!ratesWarning.isEmpty()) {
            ShowWarning(ratesWarning);
            PageControl->setCurrentWidget(TS_5);
            // When the VAT rate raises no problem, the fault lies in the rates, so the list gets
            // the focus. Otherwise the VAT field does.
            if (NDSTaxProblem(NDSTaxEdit->AsFloat()).isEmpty())
                ListView->setFocus();
            else
                NDSTaxEdit->setFocus();
            return;
        }
    }
    // Cancelling, and OK after both checks pass, close the dialog here.
    QDialog::done(result);
}

void TOrderPropDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormActivate: the number first.
    QTimer::singleShot(0, this, [this] {
        if (PageControl->currentWidget() == TS_1)
            OrderNoEdit->setFocus();
    });
}

void TOrderPropDlg::NextNoButClick()
{
    // Only shows the text in a message. The number edit is left unchanged.
    ShowInfo(LastOrderNoText());
}

void TOrderPropDlg::ListViewClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int row = ListView->indexOfTopLevelItem(item);
    // Rows outside FRates are ignored, so the editor never edits a rate that does not exist.
    if (row < 0 || row >= FRates.size())
        return;
    FEditRow = row;
    // A new edit commits by default, unless Escape sets the flag again.
    FCancelled = false;
    const QRect cell = ListView->visualItemRect(item);
    // The editor covers the rate column. With column 0 at 112 px and a 300 px viewport, it starts
    // at 114 and is max(60, 184) = 184 px wide.
    const int left = ListView->columnWidth(0) + 2;
    RateEdit->setGeometry(left, cell.top(), qMax(60, ListView->viewport()->width() - left - 2), cell.height() + 2);
    RateEdit->SetAsFloat(RoundRate(FRates.at(row).Rate));
    RateEdit->show();
    RateEdit->raise();
    RateEdit->setFocus();
    RateEdit->selectAll();
}

void TOrderPropDlg::RateEditExit()
{
    if (FEditRow < 0)
        return;
    const int row = FEditRow;
    // FEditRow is cleared before hide(). The focus-out raised by hiding then returns at the check
    // above instead of committing a second time.
    FEditRow = -1;
    RateEdit->hide();
    if (FCancelled || row >= FRates.size())
        return;
    // The typed value is rounded with RoundRate before it is stored, and the row's text is
    // refreshed from the stored value.
    FRates[row].Rate = float(RoundRate(RateEdit->AsFloat()));
    if (QTreeWidgetItem* item = ListView->topLevelItem(row))
        item->setText(1, RateText(FRates.at(row).Rate));
}

void TOrderPropDlg::CurrencyButClick()
{
    QList<TRateEntry> rates;
    try {
        // If loading fails, the error is shown and the current rates and selection stay as they
        // were.
        LoadRates(rates);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return;
    }
    // The loaded rates replace all working rates, and the selection returns to the order's opening
    // currency, not to the combo's current choice.
    FillRates(rates, FOpeningCurrency);
}

void TOrderPropDlg::ClearButClick()
{
    Memo->clear();
}

bool TOrderPropDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OrderNoEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The key is consumed, so Ctrl+Enter neither reaches the edit nor triggers the default OK
        // button. A plain Enter still does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            NextNoButClick();
            return true;
        }
    } else if (watched == ListView) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The key is consumed, so Enter on the list opens the editor instead of accepting
                // the dialog.
                ListViewClick(ListView->currentItem());
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // ListViewEnter
            FCancelled = false;
        }
    } else if (watched == RateEdit) {
        if (event->type() == QEvent::KeyPress) {
            // RateEditKeyDown
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Moving focus to the list can raise the editor's focus-out, which commits the
                // edit. The call below then commits only if the editor is still open.
                ListView->setFocus();
                if (FEditRow >= 0)
                    RateEditExit();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // The flag is set before focus moves, so the focus-out exit discards the typed
                // value instead of storing it.
                FCancelled = true;
                ListView->setFocus();
                if (FEditRow >= 0)
                    RateEditExit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Losing focus because the window is deactivated leaves the editor open. Any other
            // focus loss commits the edit.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                RateEditExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ExecuteOrderProp(QWidget* parent, TvxfOrder& order, bool& priceChanged)
{
    // The dialog lives on the stack for one run. Without a parent, DialogParent() supplies one.
    TOrderPropDlg dialog(parent ? parent : DialogParent());
    return dialog.Execute(order, priceChanged);
}

} // namespace vx
