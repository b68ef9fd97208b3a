// The archive's document table as the layer's benchmarks make it: its definition and its
// secondary indexes.
#pragma once

#include <QString>
#include <QStringList>

namespace bench_support
{

// Holds the SQL that makes the benchmarks' document table: one CREATE TABLE statement, and a list
// of CREATE INDEX statements that name its columns, so the table has to be made before the list is
// run.
inline const QString kTabellaDocumenti = QStringLiteral(
    "CREATE TABLE Tdocumenti (coddocumento LONG NOT NULL, cdprop Text(16), tipoprop Text(1), "
    "sottocartella LONG, path Text(255) COLLATE BINARY, cdunita LONG, cdautore LONG, "
    "tipodocumento LONG, titolo Text(50), dtdocumento Text(8) COLLATE BINARY, "
    "dtcreazione Text(8) COLLATE BINARY, dtultlettura Text(8) COLLATE BINARY, pagina SHORT, "
    "provenienza Text(5), masterizzato Text(1), CONSTRAINT PrimaryKey PRIMARY KEY (coddocumento))");
// Index2 and Index3 keep the rows of one author or one type in dtcreazione order.
inline const QStringList kIndiciDocumenti = {
    QStringLiteral("CREATE INDEX Index2 ON Tdocumenti (cdautore, dtcreazione)"),
    QStringLiteral("CREATE INDEX Index3 ON Tdocumenti (tipodocumento, dtcreazione)"),
    QStringLiteral("CREATE INDEX Index5 ON Tdocumenti (cdunita)"),
    QStringLiteral("CREATE INDEX Index6 ON Tdocumenti (sottocartella)"),
};

} // namespace bench_support
