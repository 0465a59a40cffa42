/*
 * Builds the catalog list template as XML from the column table and binds it to a catalog table.
 * Template lays the columns side by side into a repeated header band and a data band whose memos
 * hold [_CAT_<FIELD>] markers. LoadCatalogList loads that XML and registers a dataset whose
 * callbacks move the table's cursor. It also installs an OnGetValue that maps each marker back to
 * its field in the current record.
 */
#include "core/reports/CatalogList.h"
#include "core/db/DataSet.h"
#include "core/reports/frReport.h"
#include <QHash>
#include <memory>

namespace vx {

namespace {

// Column title, field, width in millimetres, alignment.
struct TListColumn {
    const char* Title;
    const char* Field;
    int Width;
    const char* Align;
};

// The widths add up to 277 mm, which is the 297 mm page width less the two 10 mm side margins. The
// price and currency columns share the title "Цена".
const TListColumn Columns[] = {
    {"Артикул", "Article", 26, "left"},
    {"Артикул производителя #1", "ProdArticle", 28, "left"},
    {"Артикул производителя #2", "ProdArticle2", 28, "left"},
    {"Артикул производителя #3", "ProdArticle3", 28, "left"},
    {"Цена", "Price", 20, "right"},
    {"Цена", "CurrencyLookup", 14, "left"},
    {"Ценовая группа", "PriceGroupLookup", 26, "left"},
    {"Наименование", "Name", 89, "left"},
    {"Ед.изм.", "Unit", 18, "left"},
};

// x is the running left edge, so each column starts where the previous one ended. For example, the
// second column starts at 26 and the third at 26 + 28 = 54. Header and data memos of a column
// share x and width.
QByteArray Template()
{
    QString header, data;
    int x = 0;
    for (const TListColumn& c : Columns) {
        header += QStringLiteral("    <memo x=\"%1\" y=\"0\" w=\"%2\" h=\"8\" frame=\"all\" bold=\"1\" wrap=\"1\" "
                                 "valign=\"center\" fill=\"#f2f2f2\">%3</memo>\n")
                      .arg(x)
                      .arg(c.Width)
                      .arg(QString::fromUtf8(c.Title));
        data += QStringLiteral("    <memo x=\"%1\" y=\"0\" w=\"%2\" h=\"4.5\" frame=\"all\" align=\"%3\" "
                               "stretch=\"1\">[_CAT_%4]</memo>\n")
                    .arg(x)
                    .arg(c.Width)
                    .arg(QLatin1String(c.Align), QString::fromLatin1(c.Field).toUpper());
        x += c.Width;
    }
    // The first arg fills %1 with 277 − 200 = 77, so the date memo fills the title row to the
    // right edge. The two-argument arg then fills %2 and %3 with the band contents, and the last
    // arg fills %4 with the full width 277 for the footer memo.
    const QString xml = QStringLiteral(
                            "<report>\n"
                            "  <page width=\"297\" height=\"210\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>\n"
                            "  <font family=\"DejaVu Sans\" size=\"7\"/>\n"
                            "  <band type=\"ReportTitle\" height=\"10\">\n"
                            "    <memo x=\"0\" y=\"0\" w=\"200\" h=\"7\" size=\"12\" bold=\"1\">Справочник комплектующих</memo>\n"
                            "    <memo x=\"200\" y=\"0\" w=\"%1\" h=\"7\" align=\"right\">[DATE]</memo>\n"
                            "  </band>\n"
                            "  <band type=\"MasterHeader\" height=\"8\" repeat=\"1\">\n%2  </band>\n"
                            "  <band type=\"MasterData\" dataset=\"frdCatalog\" height=\"4.5\">\n%3  </band>\n"
                            "  <band type=\"PageFooter\" height=\"5\">\n"
                            "    <memo x=\"0\" y=\"0\" w=\"%4\" h=\"5\" align=\"right\">Страница [PAGE] из [TOTALPAGES]</memo>\n"
                            "  </band>\n"
                            "</report>\n")
                            .arg(x - 200)
                            .arg(header, data)
                            .arg(x);
    return xml.toUtf8();
}

} // namespace

void LoadCatalogList(TfrReport& report, TDataSet& catalog)
{
    report.LoadFromXml(Template(), QStringLiteral("CatalogList"));
    // The dataset lives as long as the report's callbacks do.
    auto dataset = std::make_shared<TfrUserDataset>();
    dataset->Name = QStringLiteral("frdCatalog");
    // The table is captured by pointer, so it must outlive the report's callbacks.
    TDataSet* table = &catalog;
    dataset->OnFirst = [table] { table->First(); };
    dataset->OnNext = [table] { table->Next(); };
    dataset->OnPrior = [table] { table->Prior(); };
    dataset->OnCheckEOF = [table] { return table->Eof(); };
    report.Datasets.insert(dataset->Name, dataset.get());
    QHash<QString, QString> fields;
    for (const TListColumn& c : Columns)
        fields.insert(QStringLiteral("_CAT_") + QString::fromLatin1(c.Field).toUpper(), QLatin1String(c.Field));
    // Names are matched in upper case, and a name that is not a catalog marker leaves value
    // untouched. A column whose field is missing from the table prints as empty text. Price goes
    // through the money formatting with two decimals and a comma separator; every other field
    // prints as its text.
    report.OnGetValue = [table, fields, dataset](const QString& name, QVariant& value) {
        const auto it = fields.constFind(name.toUpper());
        if (it == fields.constEnd())
            return;
        const TField* f = table->FindField(it.value());
        if (!f)
            value = QString();
        else if (f->FieldName() == QLatin1String("Price"))
            value = f->AsCurrency().toString(2, QLatin1Char(','));
        else
            value = f->AsString();
    };
}

} // namespace vx
