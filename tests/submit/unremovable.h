#pragma once

#include <QString>

// Makes a file that cannot be removed, for as long as the guard lives: an immutable file where
// the tests run as root, else a file in a folder without write permission. False when the
// machine offers neither.
class UnremovableFile
{
public:
    explicit UnremovableFile(const QString &path);
    ~UnremovableFile();
    bool isValid() const { return m_valid; }

private:
    QString m_path;
    bool m_valid = false;
    bool m_immutable = false;
};
