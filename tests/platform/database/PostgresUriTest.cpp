#include "platform/database/PostgresUri.h"
#include "platform/database/PostgresDialect.h"
#include "support/CaseName.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace tw;
using tw::dao::PostgresUri;

namespace {

struct UriCase
{
    const char *name;
    const char *uri;
    const char *host;
    int port;
    const char *database;
    const char *user;
    QStringList options;
};

const UriCase kUris[] = {
    {"host port database user",
     "postgresql://alice@db.example.org:5433/library",
     "db.example.org",
     5433,
     "library",
     "alice",
     {}},
    {"short scheme", "postgres://db/library", "db", -1, "library", "", {}},
    {"socket folder",
     "postgresql:///library?host=/run/postgresql",
     "/run/postgresql",
     -1,
     "library",
     "",
     {}},
    {"encoded socket folder", "postgresql://%2Frun%2Fpg/library", "/run/pg", -1, "library", "", {}},
    {"service", "postgresql://?service=team", "", -1, "", "", {QStringLiteral("service='team'")}},
    {"ipv6 address", "postgresql://[::1]:6543/x", "::1", 6543, "x", "", {}},
    {"tls settings",
     "postgresql://db/x?sslmode=verify-full&sslrootcert=/etc/ca%20certs/ca.pem",
     "db",
     -1,
     "x",
     "",
     {QStringLiteral("sslmode='verify-full'"),
      QStringLiteral("sslrootcert='/etc/ca certs/ca.pem'")}},
    {"settings override the path",
     "postgresql://a:1/x?host=b&port=2&dbname=y&user=u&",
     "b",
     2,
     "y",
     "u",
     {}},
    {"quotes in a value",
     "postgresql://db/x?application_name=it's%5C",
     "db",
     -1,
     "x",
     "",
     {QStringLiteral("application_name='it\\'s\\\\'")}},
    {"server settings",
     "postgresql://db/x?options=-c%20lock_timeout%3D2s",
     "db",
     -1,
     "x",
     "",
     {QStringLiteral("options='-c lock_timeout=2s'")}},
    {"encoded user and name",
     "postgresql://J%C3%BCrgen@db/bibliothek%20eins",
     "db",
     -1,
     "bibliothek eins",
     "Jürgen",
     {}},
};

class ParsesUri : public testing::TestWithParam<UriCase>
{
};

} // namespace

TEST_P(ParsesUri, IntoTheDriversParts)
{
    const UriCase &c = GetParam();
    ASSERT_TRUE(PostgresUri::isUri(QString::fromUtf8(c.uri)));
    const PostgresUri uri = PostgresUri::parse(QString::fromUtf8(c.uri));
    EXPECT_EQ(uri.host, QString::fromUtf8(c.host));
    EXPECT_EQ(uri.port, c.port);
    EXPECT_EQ(uri.database, QString::fromUtf8(c.database));
    EXPECT_EQ(uri.user, QString::fromUtf8(c.user));
    EXPECT_EQ(uri.options, c.options);
}

INSTANTIATE_TEST_SUITE_P(Uris, ParsesUri, testing::ValuesIn(kUris),
                         [](const testing::TestParamInfo<UriCase> &param) {
                             return test::caseName(param.param.name);
                         });

TEST(PostgresUri, PathsAreNoUris)
{
    for (const char *path :
         {"/home/me/twsnip32.mdb", "postgresql", "postgresql:/x", "", "C:/x", "./postgresql://x"})
        EXPECT_FALSE(PostgresUri::isUri(QString::fromUtf8(path))) << path;
}

namespace {

struct BadUri
{
    const char *name;
    const char *uri;
    const char *description; // all 3044
};

const BadUri kBadUris[] = {
    {"password in the user part", "postgresql://alice:s3cret@db/x",
     "The PostgreSQL connection URI 'postgresql://alice:***@db/x' carries a password; a password "
     "does not belong in a database name, where it would be stored and shown. Put it in ~/.pgpass "
     "(or the file that PGPASSFILE names) or in a service file (pg_service.conf, used with "
     "?service=NAME), or use peer, certificate or GSSAPI authentication."},
    {"password setting", "postgresql://db/x?sslmode=require&Password=s3cret",
     "The PostgreSQL connection URI 'postgresql://db/x?sslmode=require&password=***' carries a "
     "password; a password does not belong in a database name, where it would be stored and "
     "shown. Put it in ~/.pgpass (or the file that PGPASSFILE names) or in a service file "
     "(pg_service.conf, used with ?service=NAME), or use peer, certificate or GSSAPI "
     "authentication."},
    {"port out of range", "postgresql://db:70000/x",
     "'postgresql://db:70000/x' is not a valid PostgreSQL connection URI: the port '70000' is not "
     "a number from 1 to 65535."},
    {"port not a number", "postgresql://db:+5/x",
     "'postgresql://db:+5/x' is not a valid PostgreSQL connection URI: the port '+5' is not a "
     "number from 1 to 65535."},
    {"unknown setting", "postgresql://db/x?keepalives=0",
     "'postgresql://db/x?keepalives=0' is not a valid PostgreSQL connection URI: the setting "
     "'keepalives' is not one the engine passes on."},
    {"broken escape", "postgresql://db/x%2",
     "'postgresql://db/x%2' is not a valid PostgreSQL connection URI: the database name is not "
     "valid."},
    {"control character", "postgresql://db/x%00y",
     "'postgresql://db/x%00y' is not a valid PostgreSQL connection URI: the database name is not "
     "valid."},
    {"several hosts", "postgresql://a,b/x",
     "'postgresql://a,b/x' is not a valid PostgreSQL connection URI: it names several hosts; name "
     "one."},
    {"semicolon in a value", "postgresql://db/x?application_name=a;b",
     "'postgresql://db/x?application_name=a;b' is not a valid PostgreSQL connection URI: the value "
     "of 'application_name' holds a ';'."},
    {"setting without value", "postgresql://db/x?sslmode",
     "'postgresql://db/x?sslmode' is not a valid PostgreSQL connection URI: the setting 'sslmode' "
     "is not key=value."},
    {"fragment", "postgresql://db/x#y",
     "'postgresql://db/x#y' is not a valid PostgreSQL connection URI: it has a fragment ('#')."},
    {"unclosed address", "postgresql://[::1/x",
     "'postgresql://[::1/x' is not a valid PostgreSQL connection URI: an address in [ ] is not "
     "closed."},
};

class RefusesUri : public testing::TestWithParam<BadUri>
{
};

} // namespace

TEST_P(RefusesUri, NamingWhatIsWrongAndNeverThePassword)
{
    const auto error =
        test::errorOf([&] { PostgresUri::parse(QString::fromUtf8(GetParam().uri)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3044);
    EXPECT_EQ(error->description(), QString::fromUtf8(GetParam().description));
    EXPECT_FALSE(error->description().contains(QLatin1String("s3cret")));
}

INSTANTIATE_TEST_SUITE_P(Uris, RefusesUri, testing::ValuesIn(kBadUris),
                         [](const testing::TestParamInfo<BadUri> &param) {
                             return test::caseName(param.param.name);
                         });

namespace {

struct DialectCase
{
    const char *name;
    const char *sql;
    const char *postgres;
};

const DialectCase kDialect[] = {
    {"bracketed names", "select * from [CodeBlocks] where [id code] = 1",
     "select * from \"codeblocks\" where \"id code\" = 1"},
    {"quoted names", "SELECT \"Description\", `Env` FROM \"Code\"\"Blocks\"",
     "SELECT \"description\", \"env\" FROM \"code\"\"blocks\""},
    {"literals and comments kept", "select 'It''s [Mine]' -- [Note]\n/* \"X\" */ from t",
     "select 'It''s [Mine]' -- [Note]\n/* \"X\" */ from t"},
    {"counter key", "CREATE TABLE t (\"id code\" INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)",
     "CREATE TABLE t (\"id code\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY , a TEXT)"},
    {"rowid key", "create table t (k integer primary key)",
     "create table t (k integer GENERATED BY DEFAULT AS IDENTITY primary key)"},
    {"yes/no default", "fields BOOLEAN DEFAULT 0, b boolean default -1",
     "fields BOOLEAN DEFAULT false, b boolean default true"},
    {"order without regard to case", "order by [Description] collate nocase, [id code]",
     "order by lower(\"description\"), \"id code\""},
    {"placeholders kept", "UPDATE \"T\" SET \"A\" = ? WHERE \"K\" = ?",
     "UPDATE \"t\" SET \"a\" = ? WHERE \"k\" = ?"},
};

class TranslatesToPostgres : public testing::TestWithParam<DialectCase>
{
};

} // namespace

TEST_P(TranslatesToPostgres, AsTheSystemWritesIt)
{
    EXPECT_EQ(dao::PostgresDialect::translate(QString::fromUtf8(GetParam().sql)),
              QString::fromUtf8(GetParam().postgres));
}

INSTANTIATE_TEST_SUITE_P(Dialect, TranslatesToPostgres, testing::ValuesIn(kDialect),
                         [](const testing::TestParamInfo<DialectCase> &param) {
                             return test::caseName(param.param.name);
                         });
