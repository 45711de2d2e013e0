#pragma once

#include <QString>

class QFileDevice;

/// The user's data (tasks, captures, settings) is for that user alone, whatever the umask: the
/// folders that hold it are 0700 and its files 0600.
namespace PrivateFiles {

/// Creates `path` and any missing parents, each the owner's alone, and makes `path` itself the
/// owner's alone when it existed already. False when it cannot be made.
bool makeFolder(const QString& path);

/// Makes an open file, a `QSaveFile` before its commit included, readable and writable by its
/// owner only.
bool restrict(QFileDevice& file);

/// Creates an empty file at `path` when there is none, and makes it the owner's alone: a writer
/// that keeps the permissions of the file it replaces (`QSettings`) then keeps it private. A file
/// that is the owner's alone already is not touched.
bool prepareFile(const QString& path);

/// Makes the application's own settings file (the default `QSettings` of its organisation and
/// name) and its folder the owner's alone, before anything writes them.
bool prepareApplicationSettings();

} // namespace PrivateFiles
