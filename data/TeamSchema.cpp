#include "data/TeamSchema.h"

#include "data/CodeBlocksTable.h"

namespace tw::TeamSchema {

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The fields of a block that every user shares (the key aside).
QStringList blockFields()
{
    QStringList fields{CodeBlocksTable::description(), CodeBlocksTable::code(),
                       CodeBlocksTable::env(), CodeBlocksTable::fields()};
    for (int n = 1; n <= CodeBlocksTable::ParameterCount; ++n)
        fields << CodeBlocksTable::par(n);
    return fields;
}

// The fields that hold what a user typed last.
QStringList rememberedFields()
{
    QStringList fields;
    for (int n = 1; n <= CodeBlocksTable::ParameterCount; ++n)
        fields << CodeBlocksTable::lastParVal(n);
    fields << CodeBlocksTable::moduleName();
    return fields;
}

// Each field as `pattern` makes it (%1: the quoted name), joined by `separator`.
QString each(const QStringList &fields, const QString &pattern, const QString &separator)
{
    QStringList parts;
    for (const QString &field : fields)
        parts << pattern.arg(quoted(field));
    return parts.join(separator);
}

QString key()
{
    return quoted(CodeBlocksTable::idCode());
}

QString blocksTableSql()
{
    return QStringLiteral("CREATE TABLE %1 (%2 integer NOT NULL DEFAULT nextval('%3') PRIMARY KEY, "
                          "description text, code text, env smallint, fields boolean DEFAULT "
                          "false, %4, %5)")
        .arg(blocksTable(), key(), counter(),
             each(blockFields().mid(4), QStringLiteral("%1 text"), QStringLiteral(", ")),
             each(rememberedFields(), QStringLiteral("%1 text"), QStringLiteral(", ")));
}

QString rememberedTableSql()
{
    return QStringLiteral("CREATE TABLE %1 (%2 integer NOT NULL REFERENCES %3 ON DELETE CASCADE, "
                          "%4 text NOT NULL DEFAULT current_user, %5, PRIMARY KEY (%2, %4))")
        .arg(rememberedTable(), key(), blocksTable(), userColumn(),
             each(rememberedFields(), QStringLiteral("%1 text"), QStringLiteral(", ")));
}

// The system's table: every row of the base table, with the user's own remembered values when
// there are some. The view runs with the rights of its user, so that a user's grants decide.
QString viewSql()
{
    return QStringLiteral("CREATE VIEW %1 WITH (security_invoker = true) AS SELECT b.%2, %3, %4 "
                          "FROM %5 AS b LEFT JOIN %6 AS r ON r.%2 = b.%2 AND r.%7 = current_user")
        .arg(CodeBlocksTable::name().toLower(), key(),
             each(blockFields(), QStringLiteral("b.%1"), QStringLiteral(", ")),
             each(rememberedFields(),
                  QStringLiteral("CASE WHEN r.%2 IS NULL THEN b.%1 ELSE r.%1 END AS %1")
                      .replace(QLatin1String("%2"), key()),
                  QStringLiteral(", ")),
             blocksTable(), rememberedTable(), userColumn());
}

// An added row goes to the base table as it is; a key given explicitly (a copied library keeps
// its keys) is kept and the counter moved past it, so that later rows get larger keys.
QString insertFunctionSql()
{
    const QStringList all =
        QStringList{CodeBlocksTable::idCode()} + blockFields() + rememberedFields();
    return QStringLiteral(
               "CREATE FUNCTION codeblocks_insert() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
               "BEGIN\n"
               "  IF NEW.%1 IS NULL THEN NEW.%1 := nextval('%2'); END IF;\n"
               "  INSERT INTO %3 (%4) VALUES (%5);\n"
               "  IF NEW.%1 >= (SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value "
               "END FROM %2) THEN\n"
               "    PERFORM setval('%2', NEW.%1);\n"
               "  END IF;\n"
               "  RETURN NEW;\n"
               "END\n"
               "$body$")
        .arg(key(), counter(), blocksTable(), each(all, QStringLiteral("%1"), QStringLiteral(", ")),
             each(all, QStringLiteral("NEW.%1"), QStringLiteral(", ")));
}

// A change of a block's fields goes to the base table, a change of remembered values to the
// user's own row; each only when it changed something, so that a user who only fills never
// writes the base table. Each write happens only while the fields it changes still hold what the
// statement read (OLD): when another user saved them meanwhile, nothing of the row is written
// and the row counts as not updated, which the engine reports as a conflict.
QString updateFunctionSql()
{
    const QStringList block = blockFields();
    const QStringList remembered = rememberedFields();
    return QStringLiteral(
               "CREATE FUNCTION codeblocks_update() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
               "BEGIN\n"
               "  IF NEW.%1 IS DISTINCT FROM OLD.%1 THEN\n"
               "    RAISE EXCEPTION 'the key of a code block cannot be changed' USING ERRCODE "
               "= '42809';\n"
               "  END IF;\n"
               "  BEGIN\n"
               "    IF ROW(%2) IS DISTINCT FROM ROW(%3) THEN\n"
               "      UPDATE %4 AS b SET %5 WHERE b.%1 = OLD.%1 AND %6;\n"
               "      IF NOT FOUND THEN RAISE SQLSTATE 'TW197'; END IF;\n"
               "    END IF;\n"
               "    IF ROW(%7) IS DISTINCT FROM ROW(%8) THEN\n"
               "      INSERT INTO %9 AS r (%1, %10) VALUES (OLD.%1, %11)\n"
               "        ON CONFLICT (%1, %12) DO UPDATE SET %13 WHERE %14;\n"
               "      IF NOT FOUND THEN RAISE SQLSTATE 'TW197'; END IF;\n"
               "    END IF;\n"
               "  EXCEPTION WHEN SQLSTATE 'TW197' THEN\n"
               "    RETURN NULL;\n"
               "  END;\n"
               "  RETURN NEW;\n"
               "END\n"
               "$body$")
        .arg(key(), each(block, QStringLiteral("NEW.%1"), QStringLiteral(", ")),
             each(block, QStringLiteral("OLD.%1"), QStringLiteral(", ")), blocksTable(),
             each(block,
                  QStringLiteral("%1 = CASE WHEN NEW.%1 IS DISTINCT FROM OLD.%1 THEN NEW.%1 ELSE "
                                 "b.%1 END"),
                  QStringLiteral(", ")),
             each(block,
                  QStringLiteral("(NEW.%1 IS NOT DISTINCT FROM OLD.%1 OR b.%1 IS NOT DISTINCT "
                                 "FROM OLD.%1)"),
                  QStringLiteral(" AND ")),
             each(remembered, QStringLiteral("NEW.%1"), QStringLiteral(", ")),
             each(remembered, QStringLiteral("OLD.%1"), QStringLiteral(", ")), rememberedTable(),
             each(remembered, QStringLiteral("%1"), QStringLiteral(", ")))
        .arg(each(remembered, QStringLiteral("NEW.%1"), QStringLiteral(", ")), userColumn(),
             each(remembered, QStringLiteral("%1 = EXCLUDED.%1"), QStringLiteral(", ")),
             each(remembered,
                  QStringLiteral("(NEW.%1 IS NOT DISTINCT FROM OLD.%1 OR r.%1 IS NOT DISTINCT "
                                 "FROM OLD.%1)"),
                  QStringLiteral(" AND ")));
}

// A deleted block goes with every user's remembered values (the foreign key cascades).
QString deleteFunctionSql()
{
    return QStringLiteral(
               "CREATE FUNCTION codeblocks_delete() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
               "BEGIN\n"
               "  DELETE FROM %1 WHERE %2 = OLD.%2;\n"
               "  IF NOT FOUND THEN RETURN NULL; END IF;\n"
               "  RETURN OLD;\n"
               "END\n"
               "$body$")
        .arg(blocksTable(), key());
}

// Told once per statement and only when its transaction commits: a listener reads the library
// again, not once per row.
QString changedFunctionSql()
{
    return QStringLiteral(
               "CREATE FUNCTION codeblocks_changed() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
               "BEGIN\n"
               "  IF TG_TABLE_NAME = '%1' THEN\n"
               "    PERFORM pg_notify('%2', '%3');\n"
               "  ELSE\n"
               "    PERFORM pg_notify('%2', '%4' || current_user);\n"
               "  END IF;\n"
               "  RETURN NULL;\n"
               "END\n"
               "$body$")
        .arg(blocksTable(), changesChannel(), blocksChanged(), valuesChanged(QString()));
}

QString changedTriggerSql(const QString &table)
{
    return QStringLiteral("CREATE TRIGGER %1_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                          "ON %1 FOR EACH STATEMENT EXECUTE FUNCTION codeblocks_changed()")
        .arg(table);
}

QString triggerSql(const QString &command, const QString &function)
{
    return QStringLiteral("CREATE TRIGGER %1 INSTEAD OF %2 ON %3 FOR EACH ROW EXECUTE FUNCTION "
                          "%1()")
        .arg(function, command, CodeBlocksTable::name().toLower());
}

} // namespace

QStringList statements()
{
    const QString view = CodeBlocksTable::name().toLower();
    return {
        QStringLiteral("CREATE SEQUENCE %1 AS integer").arg(counter()),
        blocksTableSql(),
        QStringLiteral("ALTER SEQUENCE %1 OWNED BY %2.%3").arg(counter(), blocksTable(), key()),
        QStringLiteral("CREATE INDEX \"codeblocks env\" ON %1 (env)").arg(blocksTable()),
        rememberedTableSql(),
        QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(rememberedTable()),
        QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY").arg(rememberedTable()),
        QStringLiteral("CREATE POLICY own_values ON %1 FOR ALL USING (%2 = current_user) WITH "
                       "CHECK (%2 = current_user)")
            .arg(rememberedTable(), userColumn()),
        viewSql(),
        // The engine finds a table's counter key by its default; an added row gets its key here.
        QStringLiteral("ALTER VIEW %1 ALTER COLUMN %2 SET DEFAULT nextval('%3')")
            .arg(view, key(), counter()),
        QStringLiteral("ALTER VIEW %1 ALTER COLUMN fields SET DEFAULT false").arg(view),
        insertFunctionSql(),
        updateFunctionSql(),
        deleteFunctionSql(),
        triggerSql(QStringLiteral("INSERT"), QStringLiteral("codeblocks_insert")),
        triggerSql(QStringLiteral("UPDATE"), QStringLiteral("codeblocks_update")),
        triggerSql(QStringLiteral("DELETE"), QStringLiteral("codeblocks_delete")),
        changedFunctionSql(),
        changedTriggerSql(blocksTable()),
        changedTriggerSql(rememberedTable()),
    };
}

} // namespace tw::TeamSchema
