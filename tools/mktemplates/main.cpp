// mktemplates: writes the empty database templates of the program folder (vuoto32.mdb,
// svuoto.mdb, Thumb32.mdb, APPOTMP32.MDB, CDEMPTY.MDB) from the schema code. Run by the build.
//
//   mktemplates <folder>
#include "database/Schema.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktemplates <folder>\n");
        return 2;
    }
    try {
        Schema::writeTemplates(QString::fromLocal8Bit(argv[1]));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "mktemplates: %s\n", e.what());
        return 1;
    }
    return 0;
}
