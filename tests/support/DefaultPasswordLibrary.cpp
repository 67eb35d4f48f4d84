#include "DefaultPasswordLibrary.h"

#include "library/LibrarySettings.h"
#include "library/engine/LibraryFile.h"

DefaultPasswordLibrary::DefaultPasswordLibrary()
    : m_oldLibrary(qgetenv("TW_LIBRARY")), m_hadLibrary(qEnvironmentVariableIsSet("TW_LIBRARY")) {
    qputenv("TW_LIBRARY", Path().toLocal8Bit());
    LibraryFile::Create(LibrarySettings::Load(), LibraryFile::StandardSchools());
}

DefaultPasswordLibrary::~DefaultPasswordLibrary() {
    if (m_hadLibrary) {
        qputenv("TW_LIBRARY", m_oldLibrary);
    } else {
        qunsetenv("TW_LIBRARY");
    }
}
