#include "TestLibrary.h"

#include "TestServer.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/ServerAddress.h"

#include <stdexcept>

TestLibrary::TestLibrary(bool onServer) {
    m_settings.path = m_folder.filePath(QStringLiteral("Spells.mdb"));
    m_settings.password = QStringLiteral("test-key");
    QString shared = m_settings.path;
    if (onServer) {
        const std::optional<TestServer> server = TestServer::Find();
        if (!server) throw std::runtime_error("no test server: run the test through CTest");
        m_settings.path = server->NewDatabase();
        shared = ServerAddress::WithoutPassword(m_settings.path);
        qputenv("PGPASSWORD", server->Password().toLocal8Bit());
    }
    LibraryEngine::Create(m_settings, LibraryFile::StandardSchools());
    qputenv("TW_LIBRARY", shared.toLocal8Bit());
    qputenv("TW_LIBRARY_PASSWORD", m_settings.password.toLocal8Bit());
}

TestLibrary::~TestLibrary() {
    m_reader.reset();
    qunsetenv("TW_LIBRARY");
    qunsetenv("TW_LIBRARY_PASSWORD");
    qunsetenv("PGPASSWORD");
}

void TestLibrary::MakeMissing() { qputenv("TW_LIBRARY", MissingPath().toLocal8Bit()); }

QString TestLibrary::MissingPath() const {
    return m_folder.filePath(QStringLiteral("Missing.mdb"));
}

QStringList TestLibrary::Rows(const QString& sql) const {
    if (!m_reader) m_reader = LibraryEngine::Open(m_settings);
    const std::unique_ptr<DbStatement> statement = m_reader->Prepare(sql);
    QStringList rows;
    while (statement->Step()) {
        QStringList columns;
        for (int c = 0; c < statement->ColumnCount(); ++c) columns.append(statement->ColumnText(c));
        rows.append(columns.join(u'|'));
    }
    return rows;
}
