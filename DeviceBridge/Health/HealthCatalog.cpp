/*
 * Holds the identifier tables for Health data and turns an identifier into words for display. The
 * type list is the base: the read-only list and the cycle set name parts of it, and the writable
 * list is computed as what remains. Record kinds and workout activities are separate lists that
 * share no identifier with the types. The tables are built on first use, never change afterwards
 * and are handed out by reference, so callers may keep the references.
 */
#include "DeviceBridge/Health/HealthCatalog.h"

#include <QHash>

namespace tandrel::HealthCatalog {

// The order here is also the order of writableIDs, so moving an entry moves it there too. A type
// added only here becomes writable; one that must not be written has to be added to readOnlyIDs as
// well.
const QStringList& typeIDs()
{
    static const QStringList ids { "steps", "distance_walking_running", "distance_cycling", "distance_swimming",
        "distance_wheelchair", "distance_downhill_snow_sports", "push_count", "swimming_strokes", "flights_climbed",
        "active_energy", "resting_energy", "exercise_minutes", "stand_minutes", "move_minutes", "stand_hours",
        "running_speed", "running_power", "cycling_speed", "cycling_power", "cycling_cadence", "time_in_daylight",
        "heart_rate", "resting_heart_rate", "walking_heart_rate_average", "heart_rate_variability",
        "heart_rate_recovery", "vo2_max", "atrial_fibrillation_burden", "peripheral_perfusion_index",
        "high_heart_rate_event", "low_heart_rate_event", "irregular_heart_rhythm_event", "low_cardio_fitness_event",
        "ecg", "respiratory_rate", "oxygen_saturation", "forced_vital_capacity", "forced_expiratory_volume_1",
        "peak_expiratory_flow_rate", "inhaler_usage", "sleeping_breathing_disturbances", "sleep_apnea_event",
        "blood_pressure_systolic", "blood_pressure_diastolic", "body_temperature", "wrist_temperature", "blood_glucose",
        "insulin_delivery", "blood_alcohol_content", "electrodermal_activity", "body_mass", "height",
        "body_fat_percentage", "body_mass_index", "lean_body_mass", "waist_circumference", "dietary_water",
        "dietary_energy", "dietary_protein", "dietary_carbohydrates", "dietary_fiber", "dietary_sugar", "dietary_fat",
        "dietary_fat_saturated", "dietary_fat_monounsaturated", "dietary_fat_polyunsaturated", "dietary_cholesterol",
        "dietary_sodium", "dietary_potassium", "dietary_calcium", "dietary_iron", "dietary_vitamin_c",
        "dietary_vitamin_d", "dietary_caffeine", "sleep", "mindful_minutes", "state_of_mind", "gad7", "phq9",
        "abdominal_cramps", "acne", "bladder_incontinence", "bloating", "breast_pain", "chest_tightness_or_pain",
        "chills", "constipation", "coughing", "diarrhea", "dizziness", "dry_skin", "fainting", "fatigue", "fever",
        "generalized_body_ache", "hair_loss", "headache", "heartburn", "hot_flashes", "loss_of_smell", "loss_of_taste",
        "lower_back_pain", "memory_lapse", "nausea", "night_sweats", "pelvic_pain", "rapid_heartbeat", "runny_nose",
        "shortness_of_breath", "sinus_congestion", "skipped_heartbeat", "sore_throat", "vaginal_dryness", "vomiting",
        "wheezing", "appetite_changes", "mood_changes", "sleep_changes", "menstrual_flow", "intermenstrual_bleeding",
        "ovulation_test_result", "pregnancy_test_result", "progesterone_test_result", "cervical_mucus_quality",
        "sexual_activity", "contraceptive", "pregnancy", "lactation", "basal_body_temperature",
        "irregular_menstrual_cycles", "infrequent_menstrual_cycles", "prolonged_menstrual_periods",
        "persistent_intermenstrual_bleeding", "environmental_audio_exposure", "headphone_audio_exposure",
        "environmental_sound_reduction", "environmental_audio_exposure_event", "headphone_audio_exposure_event",
        "audiogram", "walking_speed", "walking_step_length", "walking_asymmetry", "walking_double_support",
        "walking_steadiness", "six_minute_walk_distance", "stair_ascent_speed", "stair_descent_speed",
        "walking_steadiness_event", "alcoholic_beverages", "uv_exposure", "times_fallen", "handwashing",
        "toothbrushing" };
    return ids;
}

// Each entry must be spelled exactly as in typeIDs. One that matches no type there would remove
// nothing, and the type it was meant for would stay writable.
const QStringList& readOnlyIDs()
{
    static const QStringList ids { "distance_downhill_snow_sports", "swimming_strokes", "resting_energy",
        "exercise_minutes", "stand_minutes", "move_minutes", "stand_hours", "running_speed", "running_power",
        "cycling_speed", "cycling_power", "cycling_cadence", "time_in_daylight", "walking_heart_rate_average",
        "heart_rate_recovery", "atrial_fibrillation_burden", "peripheral_perfusion_index", "high_heart_rate_event",
        "low_heart_rate_event", "irregular_heart_rhythm_event", "low_cardio_fitness_event", "ecg",
        "sleeping_breathing_disturbances", "sleep_apnea_event", "blood_pressure_systolic", "blood_pressure_diastolic",
        "wrist_temperature", "insulin_delivery", "electrodermal_activity", "state_of_mind", "gad7", "phq9",
        "irregular_menstrual_cycles", "infrequent_menstrual_cycles", "prolonged_menstrual_periods",
        "persistent_intermenstrual_bleeding", "environmental_audio_exposure", "headphone_audio_exposure",
        "environmental_sound_reduction", "environmental_audio_exposure_event", "headphone_audio_exposure_event",
        "audiogram", "walking_speed", "walking_step_length", "walking_asymmetry", "walking_double_support",
        "walking_steadiness", "six_minute_walk_distance", "stair_ascent_speed", "stair_descent_speed",
        "walking_steadiness_event", "uv_exposure", "times_fallen" };
    return ids;
}

// Walks typeIDs and keeps what readOnlyIDs doesn't name. Of the types from "distance_wheelchair"
// to "flights_climbed", it keeps "distance_wheelchair", drops "distance_downhill_snow_sports",
// keeps "push_count", drops "swimming_strokes" and keeps "flights_climbed". The result is computed
// once, on the first call, which also builds the two source lists if nothing has used them yet.
const QStringList& writableIDs()
{
    static const QStringList ids = [] {
        // A set, so that each type costs one hash lookup rather than a scan of the whole read-only
        // list.
        const QSet<QString> readOnly(readOnlyIDs().begin(), readOnlyIDs().end());
        QStringList writable;
        for (const QString& id : typeIDs()) {
            if (!readOnly.contains(id))
                writable.append(id);
        }
        return writable;
    }();
    return ids;
}

// These name kinds of records, not data types, so writableIDs neither covers nor excludes them.
const QStringList& recordTypes()
{
    static const QStringList ids { "allergy", "condition", "immunization", "lab_result", "medication", "procedure",
        "vital_sign", "clinical_note", "coverage" };
    return ids;
}

// Names of activities only: "running" is here, while the measurements "running_speed" and
// "running_power" are types in typeIDs.
const QStringList& workoutActivities()
{
    static const QStringList ids { "running", "walking", "cycling", "swimming", "hiking", "yoga", "strength_training",
        "functional_strength_training", "core_training", "hiit", "elliptical", "rowing", "stair_climbing", "pilates",
        "dance", "cooldown", "tennis", "basketball", "soccer", "golf", "wheelchair", "other" };
    return ids;
}

// Each entry is also in typeIDs, where they form one unbroken run from "menstrual_flow" to
// "persistent_intermenstrual_bleeding". Being in this set says nothing about writing: the last
// four named here are read-only, the others writable. It is a set for membership tests, so its
// iteration order must not be relied on; a new cycle type has to be added both here and in
// typeIDs.
const QSet<QString>& cycleTypeIDs()
{
    static const QSet<QString> ids { "menstrual_flow", "intermenstrual_bleeding", "ovulation_test_result",
        "pregnancy_test_result", "progesterone_test_result", "cervical_mucus_quality", "sexual_activity",
        "contraceptive", "pregnancy", "lactation", "basal_body_temperature", "irregular_menstrual_cycles",
        "infrequent_menstrual_cycles", "prolonged_menstrual_periods", "persistent_intermenstrual_bleeding" };
    return ids;
}

// The identifier isn't checked against the tables, so an unknown one gets a title too, and an
// empty one gives an empty title. "blood_pressure" has an entry here although the types list only
// its systolic and diastolic parts.
QString title(const QString& identifier)
{
    // An entry is needed only where the words of the identifier aren't the wanted title:
    // "body_mass" becomes "weight" and "intermenstrual_bleeding" becomes "spotting".
    static const QHash<QString, QString> titles { { "body_mass", "weight" }, { "blood_pressure", "blood pressure" },
        { "dietary_water", "water" }, { "dietary_energy", "food energy" },
        { "heart_rate_variability", "heart rate variability" }, { "oxygen_saturation", "blood oxygen" },
        { "vo2_max", "cardio fitness" }, { "menstrual_flow", "menstrual flow" },
        { "intermenstrual_bleeding", "spotting" }, { "mindful_minutes", "mindful minutes" } };
    const auto found = titles.constFind(identifier);
    if (found != titles.constEnd())
        return *found;
    // replace changes the string it is called on, so it works on a copy. "resting_heart_rate"
    // becomes "resting heart rate"; letter case stays as it is.
    return QString(identifier).replace(u'_', u' ');
}

} // namespace tandrel::HealthCatalog
