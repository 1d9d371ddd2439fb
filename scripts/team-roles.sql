-- The access rights of a team library, run in its database by its owner after the library was
-- created (psql -v ON_ERROR_STOP=1 -f scripts/team-roles.sql URI). Safe to run again.
--
--   snipvault_readers  list the blocks, fill them and insert them; the values they type are
--                      remembered for each of them alone
--   snipvault_editors  also add, change and delete blocks
--
-- Give a person's login role one of them:  GRANT snipvault_readers TO alice;
-- The roles belong to the whole server; the grants below to this database.

DO $roles$
BEGIN
    CREATE ROLE snipvault_readers NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$roles$;

DO $roles$
BEGIN
    CREATE ROLE snipvault_editors NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$roles$;

DO $roles$
BEGIN
    IF NOT pg_has_role('snipvault_editors', 'snipvault_readers', 'MEMBER') THEN
        GRANT snipvault_readers TO snipvault_editors;
    END IF;
EXCEPTION WHEN unique_violation THEN
    NULL;
END
$roles$;

-- Readers: the view of the blocks (an update of it writes only their own remembered values),
-- the blocks themselves to read, and their own rows of remembered values (row-level security
-- keeps every user to their own rows, whatever they are granted here).
GRANT SELECT, UPDATE ON codeblocks TO snipvault_readers;
GRANT SELECT ON codeblocks_shared TO snipvault_readers;
GRANT SELECT, INSERT, UPDATE, DELETE ON codeblocks_remembered TO snipvault_readers;

-- Editors: the blocks themselves, and the counter that numbers new ones.
GRANT SELECT, INSERT, UPDATE, DELETE ON codeblocks TO snipvault_editors;
GRANT SELECT, INSERT, UPDATE, DELETE ON codeblocks_shared TO snipvault_editors;
GRANT USAGE, SELECT, UPDATE ON SEQUENCE codeblocks_id_seq TO snipvault_editors;
