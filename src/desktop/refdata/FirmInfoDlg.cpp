/*
 * Edits the firm's details, one line edit per settings string, plus a logo path with a browse
 * button and a preview picture. EditFirm loads every field from the settings, runs the dialog
 * modally and copies every field back only on OK. The preview is redrawn when typing in the path
 * edit finishes or when a file is picked. The browse dialog is a replaceable function member set
 * in the constructor.
 */
#include "desktop/refdata/FirmInfoDlg.h"
#include "core/config/vxfSetup.h"
#include "core/foundation/CommonTools.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// Gives each edit an object name so it can be found by that name.
QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The fixed size of the logo frame; the picture is scaled to fit it less 4 pixels each way.
const QSize LogoSize(180, 110);

} // namespace

TFirmInfoDlg::TFirmInfoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FirmInfoDlg"));
    setWindowTitle(QStringLiteral("Реквизиты фирмы"));
    NameEdit = MakeEdit(this, "NameEdit");
    LogoEdit = MakeEdit(this, "LogoEdit");
    AddressEdit = MakeEdit(this, "AddressEdit");
    JustAddressEdit = MakeEdit(this, "JustAddressEdit");
    ZipCodeEdit = MakeEdit(this, "ZipCodeEdit");
    Phone1Edit = MakeEdit(this, "Phone1Edit");
    Phone2Edit = MakeEdit(this, "Phone2Edit");
    Phone3Edit = MakeEdit(this, "Phone3Edit");
    FaxEdit = MakeEdit(this, "FaxEdit");
    EMailEdit = MakeEdit(this, "EMailEdit");
    InternetEdit = MakeEdit(this, "InternetEdit");
    INNEdit = MakeEdit(this, "INNEdit");
    AccountEdit = MakeEdit(this, "AccountEdit");
    DirectorEdit = MakeEdit(this, "DirectorEdit");
    BookKeeperEdit = MakeEdit(this, "BookKeeperEdit");

    LogoBrowseBut = new QToolButton(this);
    LogoBrowseBut->setObjectName(QStringLiteral("LogoBrowseBut"));
    LogoBrowseBut->setText(QStringLiteral("..."));
    LogoBrowseBut->setToolTip(QStringLiteral("Выбрать файл логотипа"));
    connect(LogoBrowseBut, &QToolButton::clicked, this, &TFirmInfoDlg::LogoEditCustomDlg);
    // A path typed by hand is previewed once editing finishes, not at every keystroke.
    connect(LogoEdit, &QLineEdit::editingFinished, this, [this] { ShowLogo(LogoEdit->text()); });

    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setFixedSize(LogoSize);
    LogoImage->setFrameShape(QFrame::StyledPanel);
    LogoImage->setAlignment(Qt::AlignCenter);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(2);
    logoRow->addWidget(LogoEdit, 1);
    logoRow->addWidget(LogoBrowseBut);
    auto* phones = new QHBoxLayout;
    phones->addWidget(Phone1Edit, 1);
    phones->addWidget(Phone2Edit, 1);
    phones->addWidget(Phone3Edit, 1);
    form->addRow(QStringLiteral("Наименование (*)"), NameEdit);
    form->addRow(QStringLiteral("Логотип"), logoRow);
    form->addRow(QStringLiteral("Адрес"), AddressEdit);
    form->addRow(QStringLiteral("Юридический адрес"), JustAddressEdit);
    form->addRow(QStringLiteral("Код города"), ZipCodeEdit);
    form->addRow(QStringLiteral("Телефон (*)"), phones);
    form->addRow(QStringLiteral("Факс"), FaxEdit);
    form->addRow(QStringLiteral("E-Mail (*)"), EMailEdit);
    form->addRow(QStringLiteral("Internet"), InternetEdit);
    form->addRow(QStringLiteral("ИНН"), INNEdit);
    form->addRow(QStringLiteral("Счет"), AccountEdit);
    form->addRow(QStringLiteral("Директор"), DirectorEdit);
    form->addRow(QStringLiteral("Гл. бухгалтер"), BookKeeperEdit);
    // The city code field is about ten average characters wide, plus 12 pixels for the frame.
    ZipCodeEdit->setMaximumWidth(fontMetrics().averageCharWidth() * 10 + 12);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(LogoImage);
    logoColumn->addStretch(1);
    top->addLayout(logoColumn);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog is at least 640 pixels wide, at the height its layout asks for.
    resize(qMax(sizeHint().width(), 640), sizeHint().height());

    // The default browse dialog starts in the folder of the current path; cancelling gives an
    // empty string.
    ChooseLogoFile = [this](const QString& current) {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Логотип"), QFileInfo(current).path(),
            QStringLiteral("Рисунки (*.bmp *.wmf *.png *.jpg *.jpeg);;Windows Bitmap Files (*.bmp);;"
                           "Windows Metafile (*.wmf);;PNG (*.png);;JPEG (*.jpg *.jpeg)"));
    };
}

void TFirmInfoDlg::ShowLogo(const QString& fileName)
{
    // Cleared first, so a blank, missing or unreadable file leaves an empty frame rather than the
    // previous logo.
    LogoImage->clear();
    if (fileName.trimmed().isEmpty())
        return;
    // The trimmed name goes through ResolvePath, and the result must be a regular file.
    const QString path = ResolvePath(fileName.trimmed());
    if (!QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    // Auto-transform applies the orientation stored in the image file, so a rotated photo shows
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // Fits the picture into 176 x 106 keeping its proportions: a 400 x 200 image becomes 176 x 88.
    LogoImage->setPixmap(QPixmap::fromImage(
        image.scaled(LogoSize - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// An empty choice, from cancel or from a missing hook, keeps the current path and picture.
void TFirmInfoDlg::LogoEditCustomDlg()
{
    const QString file = ChooseLogoFile ? ChooseLogoFile(LogoEdit->text()) : QString();
    if (file.isEmpty())
        return;
    LogoEdit->setText(file);
    ShowLogo(file);
}

bool TFirmInfoDlg::EditFirm(TvxfSetup& setup)
{
    // One table of edit and setting pairs serves both loading and storing, so each edit reads and
    // writes the same setting.
    const QList<std::pair<QLineEdit*, QString*>> fields = {
        {NameEdit, &setup.FirmName},         {LogoEdit, &setup.FirmLogo},
        {AddressEdit, &setup.FirmAddress},   {JustAddressEdit, &setup.FirmJustAddress},
        {ZipCodeEdit, &setup.FirmZipCode},   {Phone1Edit, &setup.FirmPhone1},
        {Phone2Edit, &setup.FirmPhone2},     {Phone3Edit, &setup.FirmPhone3},
        {FaxEdit, &setup.FirmFax},           {EMailEdit, &setup.FirmEMail},
        {InternetEdit, &setup.FirmInternet}, {INNEdit, &setup.FirmINN},
        {AccountEdit, &setup.FirmAccount},   {DirectorEdit, &setup.FirmDirector},
        {BookKeeperEdit, &setup.FirmBookKeeper},
    };
    for (const auto& [edit, value] : fields) {
        edit->setText(*value);
        // Moves the cursor to the start so a long value shows its beginning.
        edit->setCursorPosition(0);
    }
    ShowLogo(setup.FirmLogo);
    // On Cancel the settings are left untouched and false is returned.
    if (exec() != QDialog::Accepted)
        return false;
    for (const auto& [edit, value] : fields)
        *value = edit->text();
    return true;
}

} // namespace vx
