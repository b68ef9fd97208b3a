// The database layer against the same work written directly on prepared sqlite3 statements, on
// a table of documents shaped like the archive's (15 columns, five indexes), in one run:
//   Insert100k  100,000 document rows in one transaction (layer: AddNew/Update on a table-type
//               recordset; direct: one prepared INSERT)
//   Seek        find a document by its code, reading none of its fields (/0 on its own, as the
//               program mostly seeks; /1 inside a transaction, without SQLite's file lock per
//               statement); a recordset sought again and again reads only the fields the
//               program reads, here its key, so the direct side reads the key too
//   Read        find a document and read four of its fields
//   Add         add one document row (inside a transaction)
//   Commit      add one document row in a transaction of its own: the commit's own cost (on a
//               server the reading of the transaction's id before the commit, that settles a
//               commit whose reply is lost, is part of it)
//   Update      find a document, read a field and store it changed (inside a transaction)
//   Walk        the next row in key order (layer: MoveNext; direct: stepping one cursor)
//   WalkQuery   the next row of a query (layer: MoveNext on a snapshot; direct: stepping it)
//   PgStatement a statement rewritten for the server engine (/0 a short lookup, /1 the search
//               grid's query; then /0 a text new to the rewrite, /1 one it has rewritten
//               before), the layer's own cost on a server before any round trip
// Each step of a walk reads the three fields a list window shows (code, title and a date) into
// values on both sides: the layer through rs("name").Value(), the direct side from the columns.
// At the end the ratio of each layer time to the direct time of the same run is printed.
// The direct code uses the same files, pragmas and collation as the layer.
// Each layer benchmark runs again as <name>_Server on a database server (a private cluster the
// benchmark starts on this machine, reached over its Unix socket, the database a server link):
// the same calls of the layer, each a round trip to the server. A second table at the end sets
// the wall-clock times of the two engines side by side (the server's work is not the program's
// CPU time, so both are compared as elapsed time).
#include "bench/support/TabellaDocumenti.h"
#include "platform/db/Db.h"
#include "platform/db/PgDialect.h"
#include "platform/db/ServerName.h"
#include "platform/db/Servers.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kRows = 100000;

const QString &kTable = bench_support::kTabellaDocumenti;
const QStringList &kIndexes = bench_support::kIndiciDocumenti;

// One document's values, the same for both sides.
struct Doc {
    int code;
    QString cdprop;
    int sub;
    QString path;
    int unit;
    int author;
    int type;
    QString title;
    QString date;
};

Doc makeDoc(int code)
{
    return {code,
            QString::number(code % 50),
            code % 7,
            QStringLiteral("archivio/%1/documento_%2.pdf").arg(code % 100).arg(code),
            code % 3,
            code % 400,
            1000 + code % 30,
            QStringLiteral("Documento numero %1").arg(code),
            QStringLiteral("2024%1%2")
                .arg(1 + code % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + code % 28, 2, 10, QLatin1Char('0'))};
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString freshFile(const QString &name)
{
    const QString p = folder().filePath(name);
    QFile::remove(p);
    return p;
}

// --- The server ---

// The server name of the benchmark's database on the private cluster (made once, ready for
// archives), or an empty text with the reason in `whyNot` when no cluster runs here.
QString benchServer(QString *whyNot)
{
    static QString server, reason;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const velmora::test::PgServer *pg = velmora::test::pgServer(&reason);
        if (pg) {
            const QString name = QStringLiteral("PGSQL;HOST=%1;PORT=%2;DATABASE=bench;USER=%3")
                                     .arg(pg->socketDir)
                                     .arg(pg->port)
                                     .arg(pg->user);
            try {
                velmora::test::prepareServerDatabase(name);
                server = name;
            } catch (const db::Error &e) {
                reason =
                    QStringLiteral("the server database was not made: %1").arg(e.Description());
            }
        }
    }
    if (whyNot)
        *whyNot = reason;
    return server;
}

// A server link in the benchmark's folder to the schema `name` (its base name), the schema
// dropped when there, so that CreateDatabase makes it afresh (a repetition makes it again). Empty
// when no server runs; a drop the server refuses ends the run.
QString freshLink(const QString &name, QString *whyNot = nullptr)
{
    const QString server = benchServer(whyNot);
    if (server.isEmpty())
        return QString();
    // The links in a folder of their own: the SQLite files of the same names stay.
    QDir(folder().path()).mkpath(QStringLiteral("server"));
    const QString link = folder().filePath(QStringLiteral("server/") + name);
    db::WriteServerLink(link, server);
    // The schema the layer keeps this file's tables in, named as the layer names it
    // ("insert-layer.mdb" -> insert_layer) and quoted; a drop that fails stops the run, since the
    // next CreateDatabase would meet the old schema.
    db::detail::ServerName n;
    n.file = name;
    const velmora::test::PgServer *pg = velmora::test::pgServer();
    PGconn *c = PQconnectdb(pg->conninfo(QStringLiteral("bench")).toUtf8().constData());
    const QByteArray schema = n.schema().toUtf8();
    char *quoted = PQescapeIdentifier(c, schema.constData(), size_t(schema.size()));
    const QByteArray drop =
        "DROP SCHEMA IF EXISTS " + QByteArray(quoted ? quoted : "") + " CASCADE";
    PQfreemem(quoted);
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    PGresult *r = PQexec(c, drop.constData());
    const bool dropped = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    PQclear(r);
    PQfinish(c);
    if (!dropped) {
        std::fprintf(stderr, "bench_db_layer: the old schema %s was not dropped: %s\n",
                     schema.constData(), qPrintable(why));
        std::exit(1);
    }
    return link;
}

// A fresh database of the engine asked: a file removed, or a server link whose schema is gone.
QString freshDatabase(bool server, const QString &name)
{
    return server ? freshLink(name) : freshFile(name);
}

// --- The layer ---

db::Database layerCreate(const QString &path)
{
    db::Database d = db::DBEngine::CreateDatabase(path);
    d.Execute(kTable, db::dbFailOnError);
    for (const QString &s : kIndexes)
        d.Execute(s, db::dbFailOnError);
    return d;
}

void layerAdd(db::Recordset &rs, const Doc &doc)
{
    rs.AddNew();
    rs(QStringLiteral("coddocumento")) = doc.code;
    rs(QStringLiteral("cdprop")) = doc.cdprop;
    rs(QStringLiteral("tipoprop")) = QStringLiteral("F");
    rs(QStringLiteral("sottocartella")) = doc.sub;
    rs(QStringLiteral("path")) = doc.path;
    rs(QStringLiteral("cdunita")) = doc.unit;
    rs(QStringLiteral("cdautore")) = doc.author;
    rs(QStringLiteral("tipodocumento")) = doc.type;
    rs(QStringLiteral("titolo")) = doc.title;
    rs(QStringLiteral("dtdocumento")) = doc.date;
    rs(QStringLiteral("dtcreazione")) = doc.date;
    rs(QStringLiteral("dtultlettura")) = doc.date;
    rs(QStringLiteral("pagina")) = 1;
    rs(QStringLiteral("provenienza")) = QStringLiteral("ESTER");
    rs.Update();
}

// --- Direct ---

struct Direct {
    sqlite3 *db = nullptr;
    explicit Direct(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db::detail::registerTextFunctions(db);
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA cache_size = -32768");
        exec("PRAGMA journal_mode = DELETE");
    }
    ~Direct()
    {
        for (sqlite3_stmt *s : stmts)
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            std::abort();
        stmts.push_back(s);
        return s;
    }
    std::vector<sqlite3_stmt *> stmts;
};

void bindText(sqlite3_stmt *s, int i, const QString &t)
{
    const QByteArray u = t.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

void directAdd(sqlite3_stmt *ins, const Doc &doc)
{
    sqlite3_bind_int(ins, 1, doc.code);
    bindText(ins, 2, doc.cdprop);
    bindText(ins, 3, QStringLiteral("F"));
    sqlite3_bind_int(ins, 4, doc.sub);
    bindText(ins, 5, doc.path);
    sqlite3_bind_int(ins, 6, doc.unit);
    sqlite3_bind_int(ins, 7, doc.author);
    sqlite3_bind_int(ins, 8, doc.type);
    bindText(ins, 9, doc.title);
    bindText(ins, 10, doc.date);
    bindText(ins, 11, doc.date);
    bindText(ins, 12, doc.date);
    sqlite3_bind_int(ins, 13, 1);
    bindText(ins, 14, QStringLiteral("ESTER"));
    if (sqlite3_step(ins) != SQLITE_DONE)
        std::abort();
    sqlite3_reset(ins);
}

const char *kInsert =
    "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, path, cdunita, "
    "cdautore, tipodocumento, titolo, dtdocumento, dtcreazione, dtultlettura, pagina, provenienza) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";

// The filled database that the other benchmarks share, made through the layer; on the server
// when `server` is set.
const QString &filled(bool server = false)
{
    static QString files[2];
    QString &file = files[server];
    if (file.isEmpty()) {
        file = freshDatabase(server, QStringLiteral("filled.mdb"));
        if (file.isEmpty())
            return file;
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.CreateDatabase(file);
        d.Execute(kTable, db::dbFailOnError);
        for (const QString &s : kIndexes)
            d.Execute(s, db::dbFailOnError);
        db::Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
        ws.BeginTrans();
        for (int i = 1; i <= kRows; ++i)
            layerAdd(rs, makeDoc(i));
        ws.CommitTrans();
        rs.Close();
        d.Close();
        ws.Close();
    }
    return file;
}

const QString &filledFile()
{
    return filled(false);
}

std::vector<int> randomCodes()
{
    std::vector<int> codes(4096);
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> dist(1, kRows);
    for (int &c : codes)
        c = dist(gen);
    return codes;
}

// --- Benchmarks ---

// True (the benchmark skipped, saying why) when the server side is asked and no server runs.
bool serverMissing(benchmark::State &state, bool server)
{
    QString why;
    if (!server || !filled(true).isEmpty())
        return false;
    benchServer(&why);
    state.SkipWithError(why.toStdString().c_str());
    return true;
}

void Insert100k_On(benchmark::State &state, bool server)
{
    if (serverMissing(state, server))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = freshDatabase(server, QStringLiteral("insert-layer.mdb"));
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.CreateDatabase(file);
        d.Execute(kTable, db::dbFailOnError);
        for (const QString &s : kIndexes)
            d.Execute(s, db::dbFailOnError);
        db::Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
        std::vector<Doc> docs;
        docs.reserve(kRows);
        for (int i = 1; i <= kRows; ++i)
            docs.push_back(makeDoc(i));
        state.ResumeTiming();
        ws.BeginTrans();
        for (const Doc &doc : docs)
            layerAdd(rs, doc);
        ws.CommitTrans();
        state.PauseTiming();
        rs.Close();
        d.Close();
        ws.Close();
        state.ResumeTiming();
    }
}
void Insert100k_Layer(benchmark::State &state)
{
    Insert100k_On(state, false);
}
BENCHMARK(Insert100k_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
void Insert100k_Server(benchmark::State &state)
{
    Insert100k_On(state, true);
}
BENCHMARK(Insert100k_Server)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void Insert100k_Direct(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = freshFile(QStringLiteral("insert-direct.mdb"));
        {
            db::Database d = layerCreate(file); // the same schema
            d.Close();
        }
        Direct c(file);
        sqlite3_stmt *ins = c.prepare(kInsert);
        std::vector<Doc> docs;
        docs.reserve(kRows);
        for (int i = 1; i <= kRows; ++i)
            docs.push_back(makeDoc(i));
        state.ResumeTiming();
        c.exec("BEGIN");
        for (const Doc &doc : docs)
            directAdd(ins, doc);
        c.exec("COMMIT");
    }
}
BENCHMARK(Insert100k_Direct)->Unit(benchmark::kMillisecond)->Iterations(3);

void Seek_On(benchmark::State &state, bool server)
{
    if (serverMissing(state, server))
        return;
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(filled(server));
    if (state.range(0))
        ws.BeginTrans();
    db::Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("PrimaryKey"));
    const auto codes = randomCodes();
    size_t i = 0;
    for (auto _ : state) {
        rs.Seek(QStringLiteral("="), codes[i++ & 4095]);
        benchmark::DoNotOptimize(rs.NoMatch());
    }
    if (state.range(0))
        ws.CommitTrans();
}
void Seek_Layer(benchmark::State &state)
{
    Seek_On(state, false);
}
BENCHMARK(Seek_Layer)->Iterations(30000)->Arg(0)->Arg(1);
void Seek_Server(benchmark::State &state)
{
    Seek_On(state, true);
}
BENCHMARK(Seek_Server)->Iterations(30000)->Arg(0)->Arg(1)->UseRealTime();

void Seek_Direct(benchmark::State &state)
{
    Direct c(filledFile());
    sqlite3_stmt *s = c.prepare("SELECT coddocumento FROM Tdocumenti WHERE coddocumento = ?1");
    const auto codes = randomCodes();
    size_t i = 0;
    if (state.range(0))
        c.exec("BEGIN");
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, codes[i++ & 4095]);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        const int code = found ? sqlite3_column_int(s, 0) : 0;
        sqlite3_reset(s);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(code);
    }
    if (state.range(0))
        c.exec("COMMIT");
}
BENCHMARK(Seek_Direct)->Iterations(30000)->Arg(0)->Arg(1);

void Read_On(benchmark::State &state, bool server)
{
    if (serverMissing(state, server))
        return;
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(filled(server));
    if (state.range(0))
        ws.BeginTrans();
    db::Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("PrimaryKey"));
    const auto codes = randomCodes();
    size_t i = 0;
    for (auto _ : state) {
        rs.Seek(QStringLiteral("="), codes[i++ & 4095]);
        const QString title = rs(QStringLiteral("titolo")).Value().toString();
        const QString path = rs(QStringLiteral("path")).Value().toString();
        const int author = rs(QStringLiteral("cdautore")).Value().toInt();
        const QString date = rs(QStringLiteral("dtcreazione")).Value().toString();
        benchmark::DoNotOptimize(title);
        benchmark::DoNotOptimize(path);
        benchmark::DoNotOptimize(author);
        benchmark::DoNotOptimize(date);
    }
    if (state.range(0))
        ws.CommitTrans();
}
void Read_Layer(benchmark::State &state)
{
    Read_On(state, false);
}
BENCHMARK(Read_Layer)->Iterations(30000)->Arg(0)->Arg(1);
void Read_Server(benchmark::State &state)
{
    Read_On(state, true);
}
BENCHMARK(Read_Server)->Iterations(30000)->Arg(0)->Arg(1)->UseRealTime();

void Read_Direct(benchmark::State &state)
{
    Direct c(filledFile());
    sqlite3_stmt *s = c.prepare(
        "SELECT titolo, path, cdautore, dtcreazione FROM Tdocumenti WHERE coddocumento = ?1");
    const auto codes = randomCodes();
    size_t i = 0;
    if (state.range(0))
        c.exec("BEGIN");
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, codes[i++ & 4095]);
        if (sqlite3_step(s) == SQLITE_ROW) {
            const QString title = columnText(s, 0);
            const QString path = columnText(s, 1);
            const int author = sqlite3_column_int(s, 2);
            const QString date = columnText(s, 3);
            benchmark::DoNotOptimize(title);
            benchmark::DoNotOptimize(path);
            benchmark::DoNotOptimize(author);
            benchmark::DoNotOptimize(date);
        }
        sqlite3_reset(s);
    }
    if (state.range(0))
        c.exec("COMMIT");
}
BENCHMARK(Read_Direct)->Iterations(30000)->Arg(0)->Arg(1);

// Document rows added: all in one transaction, or (`ownTransaction`) each in a transaction of its
// own, which then measures the commit.
void Add_On(benchmark::State &state, bool server, bool ownTransaction = false)
{
    if (serverMissing(state, server))
        return;
    const QString file = freshDatabase(server, ownTransaction ? QStringLiteral("commit-layer.mdb")
                                                              : QStringLiteral("add-layer.mdb"));
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.CreateDatabase(file);
    d.Execute(kTable, db::dbFailOnError);
    for (const QString &s : kIndexes)
        d.Execute(s, db::dbFailOnError);
    db::Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
    int code = 0;
    if (!ownTransaction)
        ws.BeginTrans();
    for (auto _ : state) {
        if (ownTransaction)
            ws.BeginTrans();
        layerAdd(rs, makeDoc(++code));
        if (ownTransaction)
            ws.CommitTrans();
    }
    if (!ownTransaction)
        ws.CommitTrans();
}
void Add_Layer(benchmark::State &state)
{
    Add_On(state, false);
}
BENCHMARK(Add_Layer)->Iterations(50000);
void Add_Server(benchmark::State &state)
{
    Add_On(state, true);
}
BENCHMARK(Add_Server)->Iterations(50000)->UseRealTime();
void Commit_Layer(benchmark::State &state)
{
    Add_On(state, false, true);
}
BENCHMARK(Commit_Layer)->Iterations(2000);
void Commit_Server(benchmark::State &state)
{
    Add_On(state, true, true);
}
BENCHMARK(Commit_Server)->Iterations(2000)->UseRealTime();

void Add_Direct(benchmark::State &state)
{
    const QString file = freshFile(QStringLiteral("add-direct.mdb"));
    {
        db::Database d = layerCreate(file);
        d.Close();
    }
    Direct c(file);
    sqlite3_stmt *ins = c.prepare(kInsert);
    int code = 0;
    c.exec("BEGIN");
    for (auto _ : state)
        directAdd(ins, makeDoc(++code));
    c.exec("COMMIT");
}
BENCHMARK(Add_Direct)->Iterations(50000);

void Update_On(benchmark::State &state, bool server)
{
    if (serverMissing(state, server))
        return;
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(filled(server));
    db::Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("PrimaryKey"));
    const auto codes = randomCodes();
    size_t i = 0;
    ws.BeginTrans();
    for (auto _ : state) {
        rs.Seek(QStringLiteral("="), codes[i++ & 4095]);
        rs.Edit();
        rs(QStringLiteral("pagina")) = rs(QStringLiteral("pagina")).Value().toInt() + 1;
        rs(QStringLiteral("dtultlettura")) = QStringLiteral("20250101");
        rs.Update();
    }
    ws.Rollback();
}
void Update_Layer(benchmark::State &state)
{
    Update_On(state, false);
}
BENCHMARK(Update_Layer)->Iterations(50000);
void Update_Server(benchmark::State &state)
{
    Update_On(state, true);
}
BENCHMARK(Update_Server)->Iterations(5000)->UseRealTime();

void Update_Direct(benchmark::State &state)
{
    Direct c(filledFile());
    sqlite3_stmt *sel = c.prepare("SELECT rowid, pagina FROM Tdocumenti WHERE coddocumento = ?1");
    sqlite3_stmt *upd =
        c.prepare("UPDATE Tdocumenti SET pagina = ?1, dtultlettura = ?2 WHERE rowid = ?3");
    const auto codes = randomCodes();
    size_t i = 0;
    c.exec("BEGIN");
    for (auto _ : state) {
        sqlite3_bind_int(sel, 1, codes[i++ & 4095]);
        if (sqlite3_step(sel) == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(sel, 0);
            const int page = sqlite3_column_int(sel, 1);
            sqlite3_reset(sel);
            sqlite3_bind_int(upd, 1, page + 1);
            bindText(upd, 2, QStringLiteral("20250101"));
            sqlite3_bind_int64(upd, 3, rowid);
            if (sqlite3_step(upd) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(upd);
        } else {
            sqlite3_reset(sel);
        }
    }
    c.exec("ROLLBACK");
}
BENCHMARK(Update_Direct)->Iterations(50000);

// The fields a list window shows of the current row (code, title and creation date), as values.
void readListFields(const db::Recordset &rs)
{
    const int code = rs(QStringLiteral("coddocumento")).Value().toInt();
    const QString title = rs(QStringLiteral("titolo")).Value().toString();
    const QString date = rs(QStringLiteral("dtcreazione")).Value().toString();
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(title);
    benchmark::DoNotOptimize(date);
}

// The same fields from the columns of a SELECT * row.
void readListFields(sqlite3_stmt *s)
{
    const int code = sqlite3_column_int(s, 0);
    const QString title = columnText(s, 8);
    const QString date = columnText(s, 10);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(title);
    benchmark::DoNotOptimize(date);
}

void Walk_On(benchmark::State &state, bool server)
{
    if (serverMissing(state, server))
        return;
    db::Database d = db::DBEngine::OpenDatabase(filled(server));
    db::Recordset rs = d.OpenRecordset(QStringLiteral("Tdocumenti"));
    rs.setIndex(QStringLiteral("Index2"));
    rs.MoveFirst();
    for (auto _ : state) {
        rs.MoveNext();
        if (rs.EOF_())
            rs.MoveFirst();
        readListFields(rs);
    }
}
void Walk_Layer(benchmark::State &state)
{
    Walk_On(state, false);
}
BENCHMARK(Walk_Layer)->Iterations(30000);
void Walk_Server(benchmark::State &state)
{
    Walk_On(state, true);
}
BENCHMARK(Walk_Server)->Iterations(3000)->UseRealTime();

// Steps one statement over and over, from the start again when it is spent, reading a list
// window's fields of each row.
void stepDirect(benchmark::State &state, const char *sql)
{
    Direct c(filledFile());
    sqlite3_stmt *s = c.prepare(sql);
    for (auto _ : state) {
        if (sqlite3_step(s) != SQLITE_ROW) {
            sqlite3_reset(s);
            sqlite3_step(s);
        }
        readListFields(s);
    }
    sqlite3_reset(s);
}

void Walk_Direct(benchmark::State &state)
{
    stepDirect(state, "SELECT * FROM Tdocumenti ORDER BY cdautore, dtcreazione");
}
BENCHMARK(Walk_Direct)->Iterations(30000);

// A walk over a query's rows (layer: MoveNext on a snapshot; direct: stepping the same query),
// the recordset opened again whenever it is spent, as a list window does.
const char *kQuery = "SELECT * FROM Tdocumenti WHERE cdautore < 40 ORDER BY cdautore, dtcreazione";

void WalkQuery_On(benchmark::State &state, bool server)
{
    if (serverMissing(state, server))
        return;
    db::Database d = db::DBEngine::OpenDatabase(filled(server));
    db::Recordset rs = d.OpenRecordset(QString::fromLatin1(kQuery), db::dbOpenSnapshot);
    for (auto _ : state) {
        rs.MoveNext();
        if (rs.EOF_())
            rs = d.OpenRecordset(QString::fromLatin1(kQuery), db::dbOpenSnapshot);
        readListFields(rs);
    }
}
void WalkQuery_Layer(benchmark::State &state)
{
    WalkQuery_On(state, false);
}
BENCHMARK(WalkQuery_Layer)->Iterations(30000);
void WalkQuery_Server(benchmark::State &state)
{
    WalkQuery_On(state, true);
}
BENCHMARK(WalkQuery_Server)->Iterations(3000)->UseRealTime();

void WalkQuery_Direct(benchmark::State &state)
{
    stepDirect(state, kQuery);
}
BENCHMARK(WalkQuery_Direct)->Iterations(30000);

// The rewrite of a caller's statement for the server engine (no engine runs): a short lookup and
// the search grid's query (a cross join, outer joins, DISTINCT ordered by a subquery, printf).
void PgStatement(benchmark::State &state)
{
    const QString sql =
        state.range(0) == 0
            ? QStringLiteral("SELECT descrizione FROM Tnomi WHERE cdprop = ? AND "
                             "tipo = ?")
            : QStringLiteral("SELECT DISTINCT Tdocumenti.coddocumento,Tnomi.descrizione AS "
                             "[descartella],titolo AS [Mtitolo] ,(SELECT printf('%04d', "
                             "Protocolli.Anno) || '-' || printf('%011d', "
                             "Protocolli.Protocollo) || '/' || ifnull(Protocolli.Serie, '') "
                             "FROM Protocolli WHERE Protocolli.coddocumento = "
                             "Tdocumenti.coddocumento) AS [NProtocollo]  FROM \"Temp1\" "
                             "CROSS JOIN Tdocumenti ON Tdocumenti.coddocumento = "
                             "\"Temp1\".coddocumento LEFT JOIN Tnomi ON Tdocumenti.cdprop = "
                             "Tnomi.cdprop AND Tdocumenti.tipoprop = Tnomi.tipo ORDER BY "
                             "Tdocumenti.dtdocumento, Tdocumenti.coddocumento");
    // /x/0 a text never rewritten before (a comment makes each new), /x/1 the same text again.
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(db::detail::pgStatement(
            state.range(1) == 0 ? sql + QStringLiteral(" -- ") + QString::number(++n) : sql));
}
BENCHMARK(PgStatement)->ArgsProduct({{0, 1}, {0, 1}});

// Prints the runs as usual and keeps their times, so that the ratios of the layer to the direct
// statements of the same run come at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                times_.emplace_back(r.benchmark_name(), r.GetAdjustedCPUTime());
                real_.emplace_back(r.benchmark_name(), r.GetAdjustedRealTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The ratio of each layer time to the direct time of the same run.
    void printRatios() const { printPairs(times_, "_Direct", "layer", "direct", false); }
    // The two engines side by side: the layer's wall-clock time on SQLite and on the server (the
    // server's runs add "/real_time" to their names).
    void printEngines() const { printPairs(real_, "_Server", "sqlite", "server", true); }

private:
    using Times = std::vector<std::pair<std::string, double>>;
    // Each "<op>_Layer" run beside its "<op><other>" run: their times and the second over the
    // first (inverted when `secondOverFirst` is false, as the layer over the direct time).
    static void printPairs(const Times &times, const std::string &other, const char *first,
                           const char *second, bool secondOverFirst)
    {
        std::printf("\n%-28s %12s %12s %8s\n", "operation", first, second, "ratio");
        for (const auto &[name, layer] : times) {
            const auto at = name.find("_Layer");
            if (at == std::string::npos)
                continue;
            std::string match = name;
            match.replace(at, 6, other);
            match = match.substr(0, match.find("/iterations"));
            std::string op = name;
            op.erase(at, 6);
            op = op.substr(0, op.find("/iterations"));
            for (const auto &[candidate, time] : times) {
                if (candidate.rfind(match + "/", 0) != 0 && candidate != match)
                    continue;
                const double ratio = secondOverFirst ? (layer > 0 ? time / layer : 0.0)
                                                     : (time > 0 ? layer / time : 0.0);
                std::printf("%-28s %12.1f %12.1f %8.2f\n", op.c_str(), layer, time, ratio);
                break;
            }
        }
    }
    Times times_, real_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The shared database is filled before any benchmark runs, so that no benchmark's own cost
    // (under a profiler as well) includes the filling.
    filledFile();
    filled(true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    reporter.printEngines();
    velmora::test::stopPgServer();
    benchmark::Shutdown();
    return 0;
}
