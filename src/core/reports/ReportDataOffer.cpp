/*
 * Builds a fixed catalogue of datasets, variable groups and functions that a report template may
 * name, and answers two questions about it: whether a name is an offered variable, and what text
 * inserts a name into a memo. MakeOffer fills the catalogue. ReportDataOffer keeps it in a
 * function-local static, so every caller shares one copy built on first use. IsOfferedVariable
 * builds its own lookup set from that shared copy on its first call. OfferedPlaceholder works on
 * the name string alone and never consults the catalogue.
 */
#include "core/reports/ReportDataOffer.h"
#include <QSet>

namespace vx {

namespace {

// Turns a caption and a list of literal name/description pairs into one group, keeping the pairs
// in the order written. The literals are decoded as UTF-8, which the Cyrillic descriptions need.
// An empty list gives a group with a caption and no names.
TfrOfferedGroup Group(const QString& caption, std::initializer_list<std::pair<const char*, const char*>> names)
{
    TfrOfferedGroup g;
    g.Caption = caption;
    // Each pair becomes one TfrOfferedName. Repeated names are kept as written, since nothing here
    // checks for them.
    for (const auto& [name, description] : names)
        g.Names.append({QString::fromUtf8(name), QString::fromUtf8(description)});
    return g;
}

// Assembles the whole catalogue by value. It is reachable only from this file and is called only
// from ReportDataOffer's static initializer, so it runs once per process.
TfrDataOffer MakeOffer()
{
    TfrDataOffer o;
    // Dataset names are stored exactly as written; no case-folding lookup exists for them here,
    // unlike the variables.
    o.Datasets = {
        {QStringLiteral("frdOrderPosSpec"), QStringLiteral("Позиции заказа")},
        {QStringLiteral("frdSelPosSpec"), QStringLiteral("Позиции выборки")},
        {QStringLiteral("frdFrameFurnCompSpec"), QStringLiteral("Комплекты створок позиции")},
        {QStringLiteral("frdFurnCompItemSpec"), QStringLiteral("Элементы комплекта")},
        {QStringLiteral("frdOrderMatList"), QStringLiteral("Список материалов")},
    };
    // Every variable name below is upper case. IsOfferedVariable upper-cases only its argument
    // before the lookup, so an entry added here in lower case would never match.
    o.VariableGroups = {
        Group(QStringLiteral("Фирма"), {{"_VXF_CONFIGNAME", "Конфигурация"},
                                        {"_VXF_FIRMNAME", "Наименование"},
                                        {"_VXF_ADDRESS", "Адрес"},
                                        {"_VXF_JUSTADDRESS", "Юридический адрес"},
                                        {"_VXF_ZIPCODE", "Код города"},
                                        {"_VXF_PHONE_1", "Телефон 1"},
                                        {"_VXF_PHONE_2", "Телефон 2"},
                                        {"_VXF_PHONE_3", "Телефон 3"},
                                        {"_VXF_FAX", "Факс"},
                                        {"_VXF_PHONES", "Телефоны"},
                                        {"_VXF_EMAIL", "E-mail"},
                                        {"_VXF_INTERNET", "Интернет"},
                                        {"_VXF_INN", "ИНН"},
                                        {"_VXF_ACCOUNT", "Счет"},
                                        {"_VXF_DIRECTOR", "Руководитель"},
                                        {"_VXF_BOOKKEEPER", "Главный бухгалтер"}}),
        Group(QStringLiteral("Заказ"), {{"_ORDER_NO", "Номер"},
                                        {"_ORDER_ALTNO", "Служебный номер"},
                                        {"_ORDER_CUSTOMER", "Заказчик"},
                                        {"_ORDER_OBJ", "Объект"},
                                        {"_ORDER_ADDRESS", "Адрес"},
                                        {"_ORDER_PHONE", "Телефон"},
                                        {"_ORDER_REMARK", "Метка"},
                                        {"_ORDER_DATE", "Дата"},
                                        {"_ORDER_FURNSYS", "Система фурнитуры"},
                                        {"_ORDER_FURNCOLOR", "Цвет фурнитуры"},
                                        {"_ORDER_PROFSYS", "Профильная система"},
                                        {"_ORDER_PRICEGROUPNO", "Ценовая группа"},
                                        {"_ORDER_GETTOTALNDS", "НДС сверху"},
                                        {"_ORDER_SHOWINCLUDENDS", "Показывать НДС в том числе"},
                                        {"_ORDER_NDSTAX", "Ставка НДС, %"},
                                        {"_ORDER_CURRENCY", "Валюта"}}),
        Group(QStringLiteral("Выборка"), {{"_SEL_NO", "Номер"},
                                          {"_SEL_DATE", "Дата"},
                                          {"_SEL_NAME", "Наименование"},
                                          {"_SEL_NOTE", "Примечание"},
                                          {"_SEL_PRICEGROUPNO", "Ценовая группа"},
                                          {"_SEL_NDSTAX", "Ставка НДС, %"},
                                          {"_SEL_CURRENCY", "Валюта"},
                                          {"_SEL_ORDERLIST", "Номера заказов"}}),
        Group(QStringLiteral("Позиция"), {{"_POS_NO", "Номер"},
                                          {"_POS_NAME", "Наименование"},
                                          {"_POS_NUMBER", "Количество, шт."},
                                          {"_POS_OBJECTTYPE", "Тип изделия"},
                                          {"_POS_NOTE", "Примечание"},
                                          {"_POS_PROFSYS", "Профильная система"},
                                          {"_POS_FURNSYS", "Система фурнитуры"},
                                          {"_POS_COLOR", "Цвет фурнитуры"},
                                          {"_POS_ORDERNO", "Номер заказа (выборка)"}}),
        Group(QStringLiteral("Комплект створки"), {{"_CFCS_FALZSIZE_WIDTH", "Ширина по фальцу, мм"},
                                                   {"_CFCS_FALZSIZE_HEIGHT", "Высота по фальцу, мм"},
                                                   {"_CFCS_HANDLEHEIGHT", "Высота ручки, мм"},
                                                   {"_CFCS_FURNSYS", "Система фурнитуры"},
                                                   {"_CFCS_PROFSYS", "Профильная система"},
                                                   {"_CFCS_FURNCOLOR", "Цвет фурнитуры"},
                                                   {"_CFCS_COMPLECTNAME", "Наименование комплекта"},
                                                   {"_CFCS_PRINTABLE", "Печатается"},
                                                   {"_CFCS_PROPERTY", "Печатаемые свойства"},
                                                   {"_CFCS_ALLPROPERTY", "Все свойства"}}),
        Group(QStringLiteral("Элемент комплекта"), {{"_FCIS_INDEX", "Номер элемента"},
                                                    {"_FCIS_ID", "Код артикула"},
                                                    {"_FCIS_ARTICLE", "Артикул"},
                                                    {"_FCIS_PRODARTICLE", "Артикул производителя"},
                                                    {"_FCIS_PRODARTICLE1", "Артикул производителя 1"},
                                                    {"_FCIS_PRODARTICLE2", "Артикул производителя 2"},
                                                    {"_FCIS_PRODARTICLE3", "Артикул производителя 3"},
                                                    {"_FCIS_NAME", "Наименование"},
                                                    {"_FCIS_SHORTNAME", "Краткое наименование"},
                                                    {"_FCIS_GOST", "ГОСТ"},
                                                    {"_FCIS_UNIT", "Единица измерения"},
                                                    {"_FCIS_PRINTABLE", "Печатается"},
                                                    {"_FCIS_SIDENO", "Номер стороны"},
                                                    {"_FCIS_PARENTCOMPLECT", "Код комплекта"},
                                                    {"_FCIS_PARENTCOMPLECT_NAME", "Наименование комплекта"},
                                                    {"_FCIS_LENGTH", "Длина, мм"},
                                                    {"_FCIS_COUNT", "Количество"},
                                                    {"_FCIS_HISTORY", "История"},
                                                    {"_FCIS_COMMENT", "Комментарий"}}),
        Group(QStringLiteral("Материалы"), {{"_OMS_ID", "Код артикула"},
                                            {"_OMS_ARTICLE", "Артикул"},
                                            {"_OMS_PRODARTICLE", "Артикул производителя"},
                                            {"_OMS_PRODARTICLE1", "Артикул производителя 1"},
                                            {"_OMS_PRODARTICLE2", "Артикул производителя 2"},
                                            {"_OMS_PRODARTICLE3", "Артикул производителя 3"},
                                            {"_OMS_NAME", "Наименование"},
                                            {"_OMS_UNIT", "Единица измерения"},
                                            {"_OMS_NUMBER", "Количество"},
                                            {"_OMS_PRICE", "Цена"},
                                            {"_OMS_COST", "Сумма"}}),
        Group(QStringLiteral("Отчет"), {{"PAGE", "Номер страницы"},
                                        {"TOTALPAGES", "Число страниц"},
                                        {"LINE", "Номер строки данных"},
                                        {"DATE", "Текущая дата"},
                                        {"TIME", "Текущее время"}}),
    };
    // Function names carry their parameter list in parentheses. OfferedPlaceholder drops
    // everything from the first '(' on, so "_MONEYBYWORD_RUS(сумма)" is inserted as
    // "[_MONEYBYWORD_RUS()]", while "_LOADLOGO", which has no parentheses, goes in as
    // "[_LOADLOGO]".
    o.Functions = {
        {QStringLiteral("_INIT_ORDERMATLIST(режим)"), QStringLiteral("Собрать материалы заказа")},
        {QStringLiteral("_INIT_SELMATLIST(режим)"), QStringLiteral("Собрать материалы выборки")},
        {QStringLiteral("_LOADLOGO"), QStringLiteral("Загрузить логотип в LogoPicture")},
        {QStringLiteral("_MONEYBYWORD_RUS(сумма)"), QStringLiteral("Сумма прописью")},
        {QStringLiteral("_GETCATALOG_FIELDBYID(код, поле)"), QStringLiteral("Поле каталога")},
        {QStringLiteral("_GETCATALOG_FIELDLISTBYID(коды, поля, разделитель)"), QStringLiteral("Поля каталога списком")},
        {QStringLiteral("_GETSYSPROP_FIELDLISTBYID(коды, поля, разделитель)"), QStringLiteral("Поля свойств списком")},
        {QStringLiteral("_REPLACESTR(текст, старое, новое)"), QStringLiteral("Замена текста")},
        {QStringLiteral("_GETFURNITEM_FIELDBYID(код, поле)"), QStringLiteral("Поле элемента фурнитуры")},
        {QStringLiteral("SUM(выражение)"), QStringLiteral("Сумма по строкам данных")},
        {QStringLiteral("COUNT()"), QStringLiteral("Число строк данных")},
        {QStringLiteral("IIF(условие, да, нет)"), QStringLiteral("Выбор по условию")},
        {QStringLiteral("FORMATNUMBER(число, знаков)"), QStringLiteral("Число с разрядами")},
        {QStringLiteral("FORMATMONEY(сумма, знаков)"), QStringLiteral("Денежная сумма")},
        {QStringLiteral("FORMATDATE(дата)"), QStringLiteral("Дата")},
        {QStringLiteral("UPPERCASE(текст)"), QStringLiteral("Прописными")},
        {QStringLiteral("LOWERCASE(текст)"), QStringLiteral("Строчными")},
        {QStringLiteral("TRIM(текст)"), QStringLiteral("Без пробелов по краям")},
        {QStringLiteral("STR(значение)"), QStringLiteral("Как текст")},
    };
    return o;
}

} // namespace

// Returns a reference to the one shared catalogue. C++ initializes the static exactly once, even
// if the first calls happen at the same time, and the reference stays valid until the program
// exits.
const TfrDataOffer& ReportDataOffer()
{
    static const TfrDataOffer offer = MakeOffer();
    return offer;
}

// Trims surrounding whitespace and upper-cases the name before the lookup, so " _order_no "
// matches "_ORDER_NO". Only the variable groups are searched, so a dataset or function name
// returns false.
bool IsOfferedVariable(const QString& name)
{
    // The set of every variable name is built on the first call from the shared catalogue and
    // reused afterwards. A name listed in more than one group appears in it once.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const TfrOfferedGroup& g : ReportDataOffer().VariableGroups)
            for (const TfrOfferedName& n : g.Names)
                s.insert(n.Name);
        return s;
    }();
    return names.contains(name.trimmed().toUpper());
}

// Wraps the name in square brackets. If the name contains '(', the text from the first '(' onward
// is replaced by empty parentheses, so any parameter list is cut off.
QString OfferedPlaceholder(const QString& name)
{
    // indexOf gives -1 when the name has no '('.
    const int paren = int(name.indexOf(QLatin1Char('(')));
    if (paren < 0)
        return QLatin1Char('[') + name + QLatin1Char(']');
    // Parameters are the user's to write: the call with empty parentheses.
    return QLatin1Char('[') + name.left(paren) + QStringLiteral("()]");
}

} // namespace vx
