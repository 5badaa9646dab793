#include "ProjectionFichier.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The mapping the SIGBUS handler watches, and what it found.
std::atomic<char *> g_debut { nullptr };
std::atomic<char *> g_fin { nullptr };
std::atomic<size_t> g_page { 4096 };
volatile sig_atomic_t g_coupee = 0;
struct sigaction g_precedente { };

void surSigbus(int, siginfo_t *info, void *)
{
    char *const adresse = static_cast<char *>(info->si_addr);
    char *const debut = g_debut.load();
    char *const fin = g_fin.load();
    if (info->si_code == BUS_ADRERR && debut && adresse >= debut && adresse < fin) {
        // Zeros in place of the pages from this one to the end: the reader
        // goes on and finds the file changed.
        char *const page = debut + (size_t(adresse - debut) & ~(g_page.load() - 1));
        if (::mmap(page, size_t(fin - page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            g_coupee = 1;
            return;
        }
    }
    // Not a page of the watched file: the action that was there before
    // takes the fault when the access is made again.
    ::sigaction(SIGBUS, &g_precedente, nullptr);
}
} // namespace

ProjectionFichier::ProjectionFichier(const QByteArray &cheminNatif, int *erreur, bool *absent, bool *pasFichier)
{
    *erreur = 0;
    const int fd = ::open(cheminNatif.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *erreur = errno;
        *absent = errno == ENOENT;
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *erreur = errno;
        *pasFichier = true;
    } else if (st.st_size > 0) {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const size_t taille = (size_t(st.st_size) + page - 1) / page * page;
        void *p = ::mmap(nullptr, taille, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            *erreur = errno;
        } else {
            m_zone = static_cast<char *>(p);
            m_tailleZone = taille;
            m_octets = QByteArrayView(m_zone, qsizetype(st.st_size));
            if (!g_debut.load())
                surveille(page);
        }
    }
    ::close(fd);
}

void ProjectionFichier::surveille(size_t page)
{
    g_page = page;
    g_coupee = 0;
    g_fin = m_zone + m_tailleZone;
    g_debut = m_zone;
    struct sigaction action { };
    action.sa_sigaction = surSigbus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_precedente);
}

ProjectionFichier::~ProjectionFichier()
{
    if (!m_zone)
        return;
    if (g_debut.load() == m_zone) {
        ::sigaction(SIGBUS, &g_precedente, nullptr);
        g_debut = nullptr;
        g_fin = nullptr;
    }
    ::munmap(m_zone, m_tailleZone);
}

bool ProjectionFichier::coupee() const
{
    return m_zone && g_debut.load() == m_zone && g_coupee != 0;
}
