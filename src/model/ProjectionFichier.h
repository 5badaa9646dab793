#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

// A regular file's pages mapped read-only for as long as the object lives,
// for a program that reads a large file once. Another program may cut the
// file shorter meanwhile (this program's writers never do: they replace it
// whole); its pages past the new end then have nothing behind them, and
// reading one would end the process with SIGBUS. While a projection lives,
// such pages read as zeros instead and coupee() tells that it happened, so
// that the reader reports the file as changed. One projection is watched at
// a time in a process: one made while another lives is not.
class ProjectionFichier {
public:
    // erreur receives errno of open, fstat or mmap (0 when the file is
    // mapped or empty), absent whether the file does not exist, pasFichier
    // whether it is not a regular file.
    ProjectionFichier(const QByteArray &cheminNatif, int *erreur, bool *absent, bool *pasFichier);
    ~ProjectionFichier();
    ProjectionFichier(const ProjectionFichier &) = delete;
    ProjectionFichier &operator=(const ProjectionFichier &) = delete;

    QByteArrayView octets() const { return m_octets; }
    // Some of the file's pages were gone when they were read.
    bool coupee() const;

private:
    void surveille(size_t page);

    QByteArrayView m_octets;
    char *m_zone = nullptr; // the mapping, whole pages
    size_t m_tailleZone = 0;
};
