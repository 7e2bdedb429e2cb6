// Precompiled.h
//
// The standard, SQLite and POCO headers that most sources include, compiled
// once per build for every subsystem library. Nothing here is the system's own.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <sqlite3.h>
