/*
 * Sorts the Health job kinds into reads, writes and a guide, and decides from these sets which
 * kinds need the person's consent. Each table is built on first use and then shared by reference;
 * allKinds joins them, and asks tests membership in them.
 */
#include "DeviceBridge/Health/Health.h"

#include <algorithm>

namespace tandrel::Health {

const std::vector<JobKind>& readKinds()
{
    static const std::vector<JobKind> kinds { JobKind::healthTypes, JobKind::healthSummary, JobKind::healthSamples,
        JobKind::healthWorkouts, JobKind::healthRecords, JobKind::healthProfile, JobKind::healthMedications,
        JobKind::healthDocuments };
    return kinds;
}

const QSet<JobKind>& writeKinds()
{
    static const QSet<JobKind> kinds { JobKind::healthCreate, JobKind::healthImport, JobKind::healthWorkoutCreate,
        JobKind::healthDocumentImport };
    return kinds;
}

const std::vector<JobKind>& guideKinds()
{
    static const std::vector<JobKind> kinds { JobKind::healthMedicationGuide };
    return kinds;
}

const QSet<JobKind>& clinicalReadKinds()
{
    static const QSet<JobKind> kinds { JobKind::healthRecords, JobKind::healthDocuments };
    return kinds;
}

const QSet<JobKind>& unaskedKinds()
{
    static const QSet<JobKind> kinds { JobKind::healthTypes, JobKind::healthMedicationGuide };
    return kinds;
}

std::vector<JobKind> allKinds()
{
    std::vector<JobKind> writes(writeKinds().begin(), writeKinds().end());
    // A QSet has no fixed order, so the writes are sorted to give the same list in each run.
    std::sort(writes.begin(), writes.end(), [](const JobKind& a, const JobKind& b) { return a.rawValue < b.rawValue; });
    std::vector<JobKind> kinds = readKinds();
    kinds.insert(kinds.end(), writes.begin(), writes.end());
    kinds.insert(kinds.end(), guideKinds().begin(), guideKinds().end());
    return kinds;
}

// Writes and clinical reads are tested first, so the setting can't waive their question. With
// alwaysAllowReads true, healthRecords still asks and healthSamples doesn't; with it false,
// healthSamples asks and healthTypes still doesn't.
bool asks(const JobKind& kind, bool alwaysAllowReads)
{
    if (writeKinds().contains(kind) || clinicalReadKinds().contains(kind))
        return true;
    if (unaskedKinds().contains(kind))
        return false;
    return !alwaysAllowReads;
}

} // namespace tandrel::Health
