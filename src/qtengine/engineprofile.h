#pragma once
// The engine's profile, shared by every page of the process: persistent and named, stored
// under the user's data folder; private when another instance holds it. Downloads ask where to
// save. Home and search page addresses are the engine's settings.

#include <QString>

class QWebEngineProfile;

namespace zarvo::engineprofile {

// Created on first use.
QWebEngineProfile *profile();
// At the program's end, after every page is gone: stores what the profile keeps.
void release();

// Home and search page addresses, kept in the engine's settings store.
QString homePage();
QString searchPage();

} // namespace zarvo::engineprofile
