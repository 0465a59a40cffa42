/*
 * Builds the XML order and saves it as the export file. BuildXmlOrder walks the material list once
 * and writes one Item per entry, taking the article codes and names from the catalog lookups.
 * WriteXmlOrder hands WriteExportFile a callback, which receives the collected list and a fail
 * function, builds the bytes and saves them. A build failure and a save failure are both reported
 * through fail, and when both happen their texts are joined.
 */
#include "core/export/XMLVBH.h"
#include "core/engine/CatalogService.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include <QXmlStreamWriter>
#include <cmath>

namespace vx {

QByteArray BuildXmlOrder(const QString& fileName, const TExportValues& values, const TMatList& list, QString* error)
{
    QByteArray bytes;
    // The writer appends to bytes as it goes, so the document cut short by a failure still holds
    // everything written before it.
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"));
    try {
        xml.writeStartElement(QStringLiteral("Order"));
        xml.writeAttribute(QStringLiteral("Type"), QStringLiteral("XML Order File"));
        xml.writeAttribute(QStringLiteral("FileName"), FileNamePart(fileName, false, true, true));

        xml.writeStartElement(QStringLiteral("Property"));
        xml.writeAttribute(QStringLiteral("CustomerID"), values.FirmID);
        xml.writeAttribute(QStringLiteral("Customer"), values.FirmName);
        xml.writeAttribute(QStringLiteral("No"), QString::number(values.OrderNo));
        xml.writeAttribute(QStringLiteral("OrderList"), values.OrderName);
        xml.writeAttribute(QStringLiteral("Comment"), values.Comment);
        xml.writeAttribute(QStringLiteral("Date"), FormatShortDate(values.OrderDate.date()));
        xml.writeEndElement();

        xml.writeStartElement(QStringLiteral("ItemList"));
        for (const auto& item : list) {
            const QString& id = item->Article;
            // A manufacturer's article that is empty or unknown falls back to our own code.
            const TArticleInfo info = ArticleInfo(id, true);
            xml.writeStartElement(QStringLiteral("Item"));
            xml.writeAttribute(QStringLiteral("Article"), info.ProdArticle.isEmpty() ? id : info.ProdArticle);
            xml.writeAttribute(QStringLiteral("Article2"), info.ProdArticle2.isEmpty() ? id : info.ProdArticle2);
            xml.writeAttribute(QStringLiteral("Article3"), id);
            xml.writeAttribute(QStringLiteral("Name"), ArticleName(id));
            // llround rounds half away from zero: a quantity of 2.5 is written as "3" and 0.4 as
            // "0".
            xml.writeAttribute(QStringLiteral("Number"), QString::number(std::llround(double(item->Quantity))));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    } catch (const std::exception& e) {
        // With a null error the caller gets the cut-short document and no sign that it is
        // incomplete.
        if (error)
            *error = ExceptionText(e);
    }
    xml.writeEndDocument();   // closes whatever the failure left open
    return bytes;
}

TExportOutcome WriteXmlOrder(const TExportDocument& document, const TExportValues& values)
{
    const QString& fileName = values.FileName;
    const QString failure = QStringLiteral("Ошибка записи данных в файл экспорта XML %1!\r\n").arg(fileName);
    // The callback's return value becomes the outcome; fail is called with the text that follows
    // the failure header.
    return WriteExportFile(fileName, document, failure, nullptr, [&](const TMatList& list, const TExportFailure& fail) {
        QString buildError;
        const QByteArray bytes = BuildXmlOrder(fileName, values, list, &buildError);

        // Saved whole or not at all: a failing save keeps the previous file.
        QString saveError;
        // The save runs even when building failed, so a cut-short document replaces the previous
        // file.
        try {
            WriteFileDurably(ResolvePath(fileName), bytes);
        } catch (const EFileWriteError& e) {
            saveError = e.reason();
        }
        if (!buildError.isEmpty())
            return fail(saveError.isEmpty() ? buildError : buildError + QStringLiteral("\r\n") + saveError);
        if (!saveError.isEmpty())
            return fail(saveError);
        return TExportOutcome::Written;
    });
}

} // namespace vx
