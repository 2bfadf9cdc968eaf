// Connection URLs: every form read into its parts, passwords refused
// without being repeated, and names and strings quoted by each dialect.
#include "db/connection.h"

#include <gtest/gtest.h>

namespace qualtren {
namespace {

TEST(DbUrlTest, ReadsEveryForm) {
  TDbUrl u = ParseDbUrl("sqlite:/tmp/a b.db");
  EXPECT_EQ(u.Engine, TDbEngine::Sqlite);
  EXPECT_EQ(u.Path, "/tmp/a b.db");

  u = ParseDbUrl("postgresql://ana@db.example:5433/shop");
  EXPECT_EQ(u.Engine, TDbEngine::Postgres);
  EXPECT_EQ(u.User, "ana");
  EXPECT_EQ(u.Host, "db.example");
  EXPECT_EQ(u.Port, 5433);
  EXPECT_EQ(u.Database, "shop");

  // ?host= names the socket directory and wins over the host.
  u = ParseDbUrl("postgres://db.example/shop?host=/run/pg%20x");
  EXPECT_EQ(u.Host, "/run/pg x");
  EXPECT_EQ(u.User, "");

  u = ParseDbUrl("mariadb:///shop?socket=/tmp/my.sock");
  EXPECT_EQ(u.Engine, TDbEngine::MySql);
  EXPECT_EQ(u.Host, "");
  EXPECT_EQ(u.Socket, "/tmp/my.sock");
  EXPECT_EQ(ParseDbUrl("mysql://root@localhost:3307/x").Port, 3307);

  u = ParseDbUrl("odbc:Driver={PostgreSQL Unicode};Server=/tmp;Database=x");
  EXPECT_EQ(u.Engine, TDbEngine::Odbc);
  EXPECT_EQ(u.Odbc, "Driver={PostgreSQL Unicode};Server=/tmp;Database=x");
}

TEST(DbUrlTest, RefusesPasswordsWithoutShowingThem) {
  for (const char* url :
       {"postgresql://ana:s3cr3t@host/db", "mysql://ana:s3cr3t@/db",
        "postgresql://ana@host/db?password=s3cr3t", "odbc:DSN=x;PWD=s3cr3t",
        "odbc:Driver={x};Uid=a; Password = s3cr3t", "pgsql://ana:s3cr3t@host/db"}) {
    try {
      ParseDbUrl(url);
      ADD_FAILURE() << url << " was taken";
    } catch (const EDbConnectError& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
    }
  }
  // A braced ODBC value may hold what looks like a key.
  EXPECT_NO_THROW(ParseDbUrl("odbc:Driver={a;PWD=b};Database=x"));
}

TEST(DbUrlTest, RefusesMalformedUrls) {
  for (const char* url :
       {"sqlite:", "postgresql://host", "postgresql://host/", "mysql://h:99999/d", "mysql://h:x/d",
        "postgresql://h/d?sslmode=require", "odbc:", "postgresql://h/d?host=%zz"})
    EXPECT_THROW(ParseDbUrl(url), EDbConnectError) << url;
  EXPECT_THROW(FlavorOf(ParseDbUrl("odbc:DSN=x"), TDialect::None), EDbConnectError);
  EXPECT_EQ(FlavorOf(ParseDbUrl("odbc:DSN=x"), TDialect::TSql), TDbFlavor::SqlServer);
}

TEST(DbQuoteTest, DoublesTheClosingQuote) {
  EXPECT_EQ(QuoteName(TDbFlavor::Postgres, "Loš\"Naziv"), "\"Loš\"\"Naziv\"");
  EXPECT_EQ(QuoteName(TDbFlavor::Sqlite, "a; DROP TABLE x --"), "\"a; DROP TABLE x --\"");
  EXPECT_EQ(QuoteName(TDbFlavor::MySql, "a`b"), "`a``b`");
  EXPECT_EQ(QuoteName(TDbFlavor::SqlServer, "a]b[c"), "[a]]b[c]");
  EXPECT_EQ(QuoteString(TDbFlavor::SqlServer, "O'Neil"), "N'O''Neil'");
  EXPECT_EQ(QuoteString(TDbFlavor::MySql, "a\\'b"), "'a\\\\''b'");
}

}  // namespace
}  // namespace qualtren
