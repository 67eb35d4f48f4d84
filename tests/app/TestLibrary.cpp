/*
 * Points TW_LIBRARY at the test's own path and creates a library there with the standard schools
 * from freshly loaded settings, so the variable is set before anything is created. The destructor
 * puts the variable back, or unsets it when it was not set before, which m_hadLibrary tells apart
 * from a variable set to an empty value.
 */
#include "TestLibrary.h"

#include "library/LibrarySettings.h"
#include "library/LibraryFile.h"

TestLibrary::TestLibrary()
    : m_oldLibrary(qgetenv("TW_LIBRARY")), m_hadLibrary(qEnvironmentVariableIsSet("TW_LIBRARY")) {
    qputenv("TW_LIBRARY", Path().toLocal8Bit());
    LibraryFile::Create(LibrarySettings::Load(), LibraryFile::StandardSchools());
}

TestLibrary::~TestLibrary() {
    if (m_hadLibrary) {
        qputenv("TW_LIBRARY", m_oldLibrary);
    } else {
        qunsetenv("TW_LIBRARY");
    }
}
