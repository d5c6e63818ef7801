/*
 * Builds the tables of school programmes once and answers lookups in them. A country code goes
 * through forCountryCode, or together with a region code through resolve, and yields one
 * programme, on which the member lookups then find levels, tracks and classes by linear search.
 * The tables live in two function-local statics: Regions stores pointers into Programs, so
 * regions() calls programs() before it builds itself. The references and pointers handed out lead
 * into these statics or into an empty static list, so callers own nothing and must not free them.
 */
#include "app/lib/domains/shared/models/school_program.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/lib/domains/shared/utils/string_util.hpp"

namespace quorvel {

namespace {

using Level = SchoolStudyLevel;
using Cursus = SchoolCursus;

// fr and en the same text.
constexpr L10n same(std::string_view text) { return {.fr = text, .en = text}; }

// Options shared between programmes.
constexpr StudyLevelOption kOtherLevel{Level::other,
                                       {.fr = "Autre", .en = "Other", .es = "Otro", .de = "Andere", .nl = "Andere"}};
// Shared by the French and the French-speaking Belgian programme, so a change of this text shows
// up in both.
constexpr CursusOption kProfessionnel{Cursus::pro, {.fr = "Professionnel", .en = "Vocational"}};
// Shared by the Italian-speaking Swiss programme and the Italian one; only fr and en are filled,
// with the same text.
constexpr CursusOption kLiceo{Cursus::general, same("Liceo")};

// Puts the three labels in the order of the level list and appends kOtherLevel, so a programme
// supplies three labels and still gets four levels. The argument order matters: swapping two
// labels of the same type compiles and attaches each text to the wrong level.
std::vector<StudyLevelOption> levels(L10n secondary1, L10n secondary2, L10n student) {
  return {{Level::secondary1, secondary1}, {Level::secondary2, secondary2}, {Level::student, student}, kOtherLevel};
}

// Files the three tracks under secondary2 alone. A programme built with this therefore gives an
// empty list when cursusFor is asked about secondary1, student or other.
SchoolProgram::ByLevel<CursusOption> tracks(CursusOption general, CursusOption techno, CursusOption pro) {
  return {{Level::secondary2, {general, techno, pro}}};
}

// Takes one class list per level and makes no entry for Level::other, so classesFor finds nothing
// there. The order of the three entries is also the order in which classOption searches.
SchoolProgram::ByLevel<SchoolClassOption> classes(std::vector<SchoolClassOption> secondary1,
                                                  std::vector<SchoolClassOption> secondary2,
                                                  std::vector<SchoolClassOption> student) {
  // The moves only spare the copies into the temporary pairs: elements of an initializer list are
  // const, so the vector still copies each pair. The ids and labels remain views of the string
  // literals.
  return {{Level::secondary1, std::move(secondary1)},
          {Level::secondary2, std::move(secondary2)},
          {Level::student, std::move(student)}};
}

// Owns every programme by value, and byCountry points at members of the same object. A copy of a
// Programs would carry pointers to the original's members, so keep the single instance of
// programs() and pass it by reference.
struct Programs {
  // Serves both "FR" and a missing country code, so changes here also reach users for whom no
  // country is known. The class ids carry no country prefix, unlike most ids in the other
  // programmes.
  SchoolProgram french{"FR",
                       levels({.fr = "Collégien", .en = "Middle school"}, {.fr = "Lycéen", .en = "High school"},
                              {.fr = "Étudiant", .en = "Student"}),
                       tracks({Cursus::general, {.fr = "Général", .en = "General"}},
                              {Cursus::techno, {.fr = "Technologique", .en = "Technological"}}, kProfessionnel),
                       classes({{"sixth", {.fr = "6ème", .en = "6e (Year 7)"}},
                                {"fifth", {.fr = "5ème", .en = "5e (Year 8)"}},
                                {"fourth", {.fr = "4ème", .en = "4e (Year 9)"}},
                                {"third", {.fr = "3ème", .en = "3e (Year 10)"}}},
                               {{"second", {.fr = "Seconde", .en = "2de (Year 11)"}},
                                {"first", {.fr = "Première", .en = "1re (Year 12)"}},
                                {"terminale", {.fr = "Terminale", .en = "Terminale (Year 13)"}}},
                               {{"deugBtsDutDeust", {.fr = "BTS / DUT / DEUST", .en = "BTS / DUT (2-year)"}},
                                {"licenceAndLicencePro", {.fr = "Licence / Licence Pro", .en = "Bachelor's"}},
                                {"master", {.fr = "Master", .en = "Master's"}},
                                {"doctorate", {.fr = "Doctorat", .en = "Doctorate"}}})};

  // The fallback for a country code that byCountry does not list. It has levels but neither tracks
  // nor classes, so each class or track lookup on it ends empty or null, and callers must cope
  // with that.
  SchoolProgram generic{
      "",
      levels({.fr = "Collège", .en = "Middle school", .es = "Secundaria", .de = "Mittelstufe", .nl = "Middelbaar"},
             {.fr = "Lycée", .en = "High school", .es = "Bachillerato", .de = "Oberstufe", .nl = "Middelbaar"},
             {.fr = "Études supérieures",
              .en = "Higher education",
              .es = "Educación superior",
              .de = "Studium",
              .nl = "Hoger onderwijs"}),
      {},
      {}};

  // Used for "CH" without a known region and for the six cantons mapped to it. The three Swiss
  // programmes share the country code "CH", so countryCode() cannot tell them apart. Their class
  // ids do differ, with ch_, chde_ and chit_ prefixes apart from "continueFormation", so a class
  // saved under one is not found after a move to another.
  SchoolProgram swissFrench{
      "CH",
      levels({.fr = "Secondaire I", .en = "Lower secondary"}, {.fr = "Secondaire II", .en = "Upper secondary"},
             {.fr = "Supérieur", .en = "Higher education"}),
      tracks({Cursus::general, {.fr = "Maturité gymnasiale", .en = "Gymnasium (Matura)"}},
             {Cursus::techno, {.fr = "École de culture générale", .en = "General education school"}},
             {Cursus::pro, {.fr = "Formation professionnelle (CFC)", .en = "Vocational (CFC)"}}),
      classes({{"ch_9", {.fr = "9e année", .en = "Grade 9"}},
               {"ch_10", {.fr = "10e année", .en = "Grade 10"}},
               {"ch_11", {.fr = "11e année", .en = "Grade 11"}}},
              {{"ch_sec2_1", {.fr = "1re année", .en = "Year 1"}},
               {"ch_sec2_2", {.fr = "2e année", .en = "Year 2"}},
               {"ch_sec2_3", {.fr = "3e année", .en = "Year 3"}},
               {"ch_sec2_4", {.fr = "4e année", .en = "Year 4"}}},
              {{"ch_bachelor", same("Bachelor")},
               {"ch_master", same("Master")},
               {"ch_doctorate", {.fr = "Doctorat", .en = "Doctorate"}},
               {"continueFormation", {.fr = "Formation continue (CAS/DAS/MAS)", .en = "Continuing education"}}})};

  // Has no entry in byCountry and is reached through the 19 cantons that point to it. For example,
  // resolve("CH", "CH-ZH") lands here, whereas resolve("CH", nullopt) gives the French-speaking
  // programme.
  SchoolProgram swissGerman{
      "CH",
      levels({.fr = "Secondaire I", .en = "Lower secondary", .de = "Sekundarstufe I"},
             {.fr = "Secondaire II", .en = "Upper secondary", .de = "Sekundarstufe II"},
             {.fr = "Études supérieures", .en = "Higher education", .de = "Studium"}),
      tracks({Cursus::general, {.fr = "Gymnasium (Matura)", .en = "Gymnasium (Matura)", .de = "Gymnasium (Matura)"}},
             {Cursus::techno, {.fr = "Fachmittelschule", .en = "Specialised school", .de = "Fachmittelschule"}},
             {Cursus::pro, {.fr = "Formation prof. (EFZ)", .en = "Vocational (EFZ)", .de = "Berufslehre (EFZ)"}}),
      classes({{"chde_9", {.fr = "9e année (Sek)", .en = "Grade 9", .de = "9. Schuljahr"}},
               {"chde_10", {.fr = "10e année (Sek)", .en = "Grade 10", .de = "10. Schuljahr"}},
               {"chde_11", {.fr = "11e année (Sek)", .en = "Grade 11", .de = "11. Schuljahr"}}},
              {{"chde_gym_1", {.fr = "1re année (Gymnasium)", .en = "Year 1", .de = "1. Gymnasium"}},
               {"chde_gym_2", {.fr = "2e année (Gymnasium)", .en = "Year 2", .de = "2. Gymnasium"}},
               {"chde_gym_3", {.fr = "3e année (Gymnasium)", .en = "Year 3", .de = "3. Gymnasium"}},
               {"chde_gym_4", {.fr = "4e année (Gymnasium)", .en = "Year 4", .de = "4. Gymnasium"}}},
              {{"chde_bachelor", {.fr = "Bachelor", .en = "Bachelor", .de = "Bachelor"}},
               {"chde_master", {.fr = "Master", .en = "Master", .de = "Master"}},
               {"chde_doktorat", {.fr = "Doctorat", .en = "Doctorate", .de = "Doktorat"}}})};

  // Reached through "CH-TI" alone. Lower secondary has four classes here, against three in the
  // other two Swiss programmes, so code must not assume a fixed number of classes per level.
  SchoolProgram swissItalian{
      "CH",
      levels({.fr = "Scuola media", .en = "Lower secondary"}, {.fr = "Secondaire II", .en = "Upper secondary"},
             {.fr = "Università", .en = "Higher education"}),
      tracks(kLiceo, {Cursus::techno, {.fr = "Scuola specializzata", .en = "Specialised school"}},
             {Cursus::pro, {.fr = "Formazione professionale", .en = "Vocational"}}),
      classes({{"chit_media_1", {.fr = "1ª media", .en = "1st year"}},
               {"chit_media_2", {.fr = "2ª media", .en = "2nd year"}},
               {"chit_media_3", {.fr = "3ª media", .en = "3rd year"}},
               {"chit_media_4", {.fr = "4ª media", .en = "4th year"}}},
              {{"chit_sup_1", {.fr = "1º anno", .en = "1st year"}},
               {"chit_sup_2", {.fr = "2º anno", .en = "2nd year"}},
               {"chit_sup_3", {.fr = "3º anno", .en = "3rd year"}},
               {"chit_sup_4", {.fr = "4º anno", .en = "4th year"}}},
              {{"chit_bachelor", same("Bachelor")},
               {"chit_master", same("Master")},
               {"chit_dottorato", {.fr = "Doctorat", .en = "Doctorate"}}})};

  // Serves "BE" without a known region as well as "BE-FWB". The year number runs on across the
  // levels: years 1 to 3 are in secondary1 and 4 to 6 in secondary2, so "be_sec_4" is not found
  // under secondary1.
  SchoolProgram belgianFrench{
      "BE",
      levels({.fr = "Secondaire inférieur", .en = "Lower secondary"},
             {.fr = "Secondaire supérieur", .en = "Upper secondary"}, {.fr = "Supérieur", .en = "Higher education"}),
      tracks({Cursus::general, {.fr = "Général (transition)", .en = "General"}},
             {Cursus::techno, {.fr = "Technique", .en = "Technical"}}, kProfessionnel),
      classes({{"be_sec_1", {.fr = "1re secondaire", .en = "1st year"}},
               {"be_sec_2", {.fr = "2e secondaire", .en = "2nd year"}},
               {"be_sec_3", {.fr = "3e secondaire", .en = "3rd year"}}},
              {{"be_sec_4", {.fr = "4e secondaire", .en = "4th year"}},
               {"be_sec_5", {.fr = "5e secondaire", .en = "5th year"}},
               {"be_sec_6", {.fr = "6e secondaire", .en = "6th year"}}},
              {{"be_bachelier", {.fr = "Bachelier", .en = "Bachelor's"}},
               {"be_master", {.fr = "Master", .en = "Master's"}},
               {"be_doctorate", {.fr = "Doctorat", .en = "Doctorate"}}})};

  // Reached through "BE-VLG". The years are split as in the French-speaking programme, but the ids
  // start with benl_, so "be_sec_4" and "benl_sec_4" are different stored values for the same year
  // number.
  SchoolProgram belgianFlemish{
      "BE",
      levels({.fr = "Secondaire inférieur", .en = "Lower secondary", .nl = "Lagere graad"},
             {.fr = "Secondaire supérieur", .en = "Upper secondary", .nl = "Hogere graad"},
             {.fr = "Supérieur", .en = "Higher education", .nl = "Hoger onderwijs"}),
      tracks({Cursus::general, {.fr = "ASO (général)", .en = "General (ASO)", .nl = "ASO"}},
             {Cursus::techno, {.fr = "TSO (technique)", .en = "Technical (TSO)", .nl = "TSO"}},
             {Cursus::pro, {.fr = "BSO (professionnel)", .en = "Vocational (BSO)", .nl = "BSO"}}),
      classes({{"benl_sec_1", {.fr = "1re secondaire", .en = "1st year", .nl = "1ste middelbaar"}},
               {"benl_sec_2", {.fr = "2e secondaire", .en = "2nd year", .nl = "2de middelbaar"}},
               {"benl_sec_3", {.fr = "3e secondaire", .en = "3rd year", .nl = "3de middelbaar"}}},
              {{"benl_sec_4", {.fr = "4e secondaire", .en = "4th year", .nl = "4de middelbaar"}},
               {"benl_sec_5", {.fr = "5e secondaire", .en = "5th year", .nl = "5de middelbaar"}},
               {"benl_sec_6", {.fr = "6e secondaire", .en = "6th year", .nl = "6de middelbaar"}}},
              {{"benl_bachelor", {.fr = "Bachelier", .en = "Bachelor's", .nl = "Bachelor"}},
               {"benl_master", {.fr = "Master", .en = "Master's", .nl = "Master"}},
               {"benl_doctorate", {.fr = "Doctorat", .en = "Doctorate", .nl = "Doctoraat"}}})};

  // Reached through "BE-DG". It keeps the split of three and three years, with bede_ ids and
  // German labels in addition to French and English.
  SchoolProgram belgianGerman{
      "BE",
      levels({.fr = "Secondaire inférieur", .en = "Lower secondary", .de = "Unterstufe"},
             {.fr = "Secondaire supérieur", .en = "Upper secondary", .de = "Oberstufe"},
             {.fr = "Supérieur", .en = "Higher education", .de = "Studium"}),
      tracks({Cursus::general, {.fr = "Général", .en = "General", .de = "Allgemeinbildend"}},
             {Cursus::techno, {.fr = "Technique", .en = "Technical", .de = "Technisch"}},
             {Cursus::pro, {.fr = "Professionnel", .en = "Vocational", .de = "Beruflich"}}),
      classes({{"bede_sec_1", {.fr = "1re secondaire", .en = "1st year", .de = "1. Sekundarschule"}},
               {"bede_sec_2", {.fr = "2e secondaire", .en = "2nd year", .de = "2. Sekundarschule"}},
               {"bede_sec_3", {.fr = "3e secondaire", .en = "3rd year", .de = "3. Sekundarschule"}}},
              {{"bede_sec_4", {.fr = "4e secondaire", .en = "4th year", .de = "4. Sekundarschule"}},
               {"bede_sec_5", {.fr = "5e secondaire", .en = "5th year", .de = "5. Sekundarschule"}},
               {"bede_sec_6", {.fr = "6e secondaire", .en = "6th year", .de = "6. Sekundarschule"}}},
              {{"bede_bachelor", {.fr = "Bachelier", .en = "Bachelor's", .de = "Bachelor"}},
               {"bede_master", {.fr = "Master", .en = "Master's", .de = "Master"}},
               {"bede_doctorate", {.fr = "Doctorat", .en = "Doctorate", .de = "Doktorat"}}})};

  // The empty third argument means no tracks, so cursusFor returns an empty list for each level.
  // Classes 5 to 10 belong to secondary1 and 11 to 13 to secondary2; "de_klasse_10" is thus the
  // last one below the upper level.
  SchoolProgram germany{
      "DE",
      levels({.fr = "Sekundarstufe I", .en = "Lower secondary", .de = "Sekundarstufe I"},
             {.fr = "Sekundarstufe II", .en = "Upper secondary", .de = "Sekundarstufe II"},
             {.fr = "Études supérieures", .en = "Higher education", .de = "Studium"}),
      {},
      classes({{"de_klasse_5", {.fr = "5. Klasse", .en = "Grade 5", .de = "5. Klasse"}},
               {"de_klasse_6", {.fr = "6. Klasse", .en = "Grade 6", .de = "6. Klasse"}},
               {"de_klasse_7", {.fr = "7. Klasse", .en = "Grade 7", .de = "7. Klasse"}},
               {"de_klasse_8", {.fr = "8. Klasse", .en = "Grade 8", .de = "8. Klasse"}},
               {"de_klasse_9", {.fr = "9. Klasse", .en = "Grade 9", .de = "9. Klasse"}},
               {"de_klasse_10", {.fr = "10. Klasse", .en = "Grade 10", .de = "10. Klasse"}}},
              {{"de_klasse_11", {.fr = "11. Klasse", .en = "Grade 11", .de = "11. Klasse"}},
               {"de_klasse_12", {.fr = "12. Klasse", .en = "Grade 12", .de = "12. Klasse"}},
               {"de_klasse_13", {.fr = "13. Klasse (Abitur)", .en = "Grade 13 (Abitur)", .de = "13. Klasse (Abitur)"}}},
              {{"de_bachelor", {.fr = "Bachelor", .en = "Bachelor", .de = "Bachelor"}},
               {"de_master", {.fr = "Master", .en = "Master", .de = "Master"}},
               {"de_promotion", {.fr = "Doctorat (Promotion)", .en = "Doctorate", .de = "Promotion"}}})};

  // Has no tracks. Grades 6 to 8 are in secondary1 and 9 to 12 in secondary2. Labels go through
  // same(), so French users read the English text too.
  SchoolProgram unitedStates{
      "US",
      levels(same("Middle School"), same("High School"), same("College / University")),
      {},
      classes({{"us_grade_6", same("6th grade")}, {"us_grade_7", same("7th grade")}, {"us_grade_8", same("8th grade")}},
              {{"us_grade_9", same("9th grade (Freshman)")},
               {"us_grade_10", same("10th grade (Sophomore)")},
               {"us_grade_11", same("11th grade (Junior)")},
               {"us_grade_12", same("12th grade (Senior)")}},
              {{"us_associate", same("Associate's Degree")},
               {"us_bachelor", same("Bachelor's Degree")},
               {"us_master", same("Master's Degree")},
               {"us_phd", same("Doctorate (PhD)")}})};

  // The key is "GB" although the class ids start with uk_. A caller passing "UK" matches no entry
  // of byCountry and gets the generic programme, without classes.
  SchoolProgram unitedKingdom{
      "GB",
      levels(same("Secondary (KS3)"), same("Secondary (GCSE / A-Level)"), same("University")),
      {},
      classes({{"uk_year_7", same("Year 7")}, {"uk_year_8", same("Year 8")}, {"uk_year_9", same("Year 9")}},
              {{"uk_year_10", same("Year 10 (GCSE)")},
               {"uk_year_11", same("Year 11 (GCSE)")},
               {"uk_year_12", same("Year 12 (AS-Level)")},
               {"uk_year_13", same("Year 13 (A-Level)")}},
              {{"uk_bachelor", same("Bachelor's Degree")},
               {"uk_master", same("Master's Degree")},
               {"uk_phd", same("Doctorate (PhD)")}})};

  // Resembles the Italian-speaking Swiss programme but has its own ids and lengths: three lower
  // classes instead of four and five upper ones instead of four. The two lists cannot be merged
  // without changing what stored ids resolve to.
  SchoolProgram italy{"IT",
                      levels({.fr = "Scuola media", .en = "Middle school"},
                             {.fr = "Scuola superiore", .en = "High school"}, {.fr = "Università", .en = "University"}),
                      tracks(kLiceo, {Cursus::techno, {.fr = "Istituto tecnico", .en = "Technical institute"}},
                             {Cursus::pro, {.fr = "Istituto professionale", .en = "Vocational institute"}}),
                      classes({{"it_media_1", {.fr = "1ª media", .en = "1st year"}},
                               {"it_media_2", {.fr = "2ª media", .en = "2nd year"}},
                               {"it_media_3", {.fr = "3ª media", .en = "3rd year"}}},
                              {{"it_superiori_1", {.fr = "1º superiori", .en = "1st year"}},
                               {"it_superiori_2", {.fr = "2º superiori", .en = "2nd year"}},
                               {"it_superiori_3", {.fr = "3º superiori", .en = "3rd year"}},
                               {"it_superiori_4", {.fr = "4º superiori", .en = "4th year"}},
                               {"it_superiori_5", {.fr = "5º superiori", .en = "5th year"}}},
                              {{"it_laurea", {.fr = "Laurea triennale", .en = "Bachelor's"}},
                               {"it_magistrale", {.fr = "Laurea magistrale", .en = "Master's"}},
                               {"it_dottorato", {.fr = "Dottorato", .en = "Doctorate"}}})};

  // Has no tracks. The four ESO years are in secondary1 and the two Bachillerato years in
  // secondary2.
  SchoolProgram spain{
      "ES",
      levels({.fr = "ESO", .en = "Lower secondary (ESO)", .es = "ESO"},
             {.fr = "Bachillerato", .en = "Upper secondary", .es = "Bachillerato"},
             {.fr = "Universidad", .en = "University", .es = "Universidad"}),
      {},
      classes({{"es_eso_1", {.fr = "1º ESO", .en = "1º ESO", .es = "1º ESO"}},
               {"es_eso_2", {.fr = "2º ESO", .en = "2º ESO", .es = "2º ESO"}},
               {"es_eso_3", {.fr = "3º ESO", .en = "3º ESO", .es = "3º ESO"}},
               {"es_eso_4", {.fr = "4º ESO", .en = "4º ESO", .es = "4º ESO"}}},
              {{"es_bach_1", {.fr = "1º Bachillerato", .en = "1º Bachillerato", .es = "1º Bachillerato"}},
               {"es_bach_2", {.fr = "2º Bachillerato", .en = "2º Bachillerato", .es = "2º Bachillerato"}}},
              {{"es_grado", {.fr = "Grado", .en = "Bachelor's", .es = "Grado"}},
               {"es_master", {.fr = "Máster", .en = "Master's", .es = "Máster"}},
               {"es_doctorado", {.fr = "Doctorado", .en = "Doctorate", .es = "Doctorado"}}})};

  // _programsByCountry, in its order; "CH" and "BE" reach the French-speaking
  // programmes, the others only through a region.
  std::vector<std::pair<std::string_view, const SchoolProgram*>> byCountry{
      {"FR", &french},       {"CH", &swissFrench},   {"BE", &belgianFrench}, {"DE", &germany},
      {"US", &unitedStates}, {"GB", &unitedKingdom}, {"IT", &italy},         {"ES", &spain}};
};

// The static is built on the first call, and C++ guarantees that concurrent first calls build it
// once. Later calls return the same object, which keeps addresses taken from it usable until the
// statics are destroyed at exit.
const Programs& programs() {
  static const Programs kPrograms;
  return kPrograms;
}

// Groups the regions for the two countries whose programme depends on one. Each region stores a
// plain pointer into the Programs passed to the constructor, which must therefore outlive this
// object.
struct Regions {
  explicit Regions(const Programs& p) {
    // Takes the programme by reference because its address is stored in the region. A temporary
    // would leave that pointer dangling. The name is used unchanged for fr and en.
    auto canton = [](std::string_view code, std::string_view name, const SchoolProgram& program) {
      return SchoolRegion{code, same(name), &program};
    };
    swiss.question = {.fr = "Dans quel canton étudies-tu ?",
                      .en = "In which canton do you study?",
                      .de = "In welchem Kanton lernst du?"};
    // The table covers 26 cantons: six map to the French-speaking programme, Ticino to the
    // Italian-speaking one and 19 to the German-speaking one. Codes can resemble country codes, as
    // in "CH-FR" and "CH-BE", so the full code with its prefix is what gets compared.
    swiss.regions = {
        canton("CH-GE", "Genève", p.swissFrench),
        canton("CH-VD", "Vaud", p.swissFrench),
        canton("CH-NE", "Neuchâtel", p.swissFrench),
        canton("CH-JU", "Jura", p.swissFrench),
        canton("CH-VS", "Valais", p.swissFrench),
        canton("CH-FR", "Fribourg", p.swissFrench),
        canton("CH-TI", "Ticino", p.swissItalian),
        canton("CH-ZH", "Zürich", p.swissGerman),
        canton("CH-BE", "Berne", p.swissGerman),
        canton("CH-LU", "Lucerne", p.swissGerman),
        canton("CH-UR", "Uri", p.swissGerman),
        canton("CH-SZ", "Schwyz", p.swissGerman),
        canton("CH-OW", "Obwald", p.swissGerman),
        canton("CH-NW", "Nidwald", p.swissGerman),
        canton("CH-GL", "Glaris", p.swissGerman),
        canton("CH-ZG", "Zoug", p.swissGerman),
        canton("CH-SO", "Soleure", p.swissGerman),
        canton("CH-BS", "Bâle-Ville", p.swissGerman),
        canton("CH-BL", "Bâle-Campagne", p.swissGerman),
        canton("CH-SH", "Schaffhouse", p.swissGerman),
        canton("CH-AR", "Appenzell Rh.-Ext.", p.swissGerman),
        canton("CH-AI", "Appenzell Rh.-Int.", p.swissGerman),
        canton("CH-SG", "Saint-Gall", p.swissGerman),
        canton("CH-GR", "Grisons", p.swissGerman),
        canton("CH-AG", "Argovie", p.swissGerman),
        canton("CH-TG", "Thurgovie", p.swissGerman),
    };
    belgian.question = {.fr = "Dans quelle communauté étudies-tu ?",
                        .en = "In which community do you study?",
                        .de = "In welcher Gemeinschaft lernst du?",
                        .nl = "In welke gemeenschap studeer je?"};
    // Written out without a helper because the labels differ by language. "BE-FWB" points to the
    // programme "BE" already has by default, so choosing it changes nothing in what resolve
    // returns.
    belgian.regions = {
        {"BE-FWB",
         {.fr = "Fédération Wallonie-Bruxelles",
          .en = "French Community (Wallonia-Brussels)",
          .nl = "Franse Gemeenschap"},
         &p.belgianFrench},
        {"BE-VLG",
         {.fr = "Communauté flamande", .en = "Flemish Community", .nl = "Vlaamse Gemeenschap"},
         &p.belgianFlemish},
        {"BE-DG",
         {.fr = "Communauté germanophone", .en = "German-speaking Community", .de = "Deutschsprachige Gemeinschaft"},
         &p.belgianGerman},
    };
  }
  // regionGroupForCountryCode returns the address of this member or of the next, so both must stay
  // in the long-lived object of regions().
  SchoolRegionGroup swiss;
  SchoolRegionGroup belgian;
};

// _regionsByCountry, built on first use.
const Regions& regions() {
  // Calling programs() here completes its static before this one. Statics are destroyed in reverse
  // order of completion, so the programmes also outlive the regions that point to them.
  static const Regions kRegions(programs());
  return kRegions;
}

// Returns an owned string, which callers keep in a local while they compare. A string_view of the
// temporary result would dangle after the statement.
std::string upper(std::string_view code) { return StringUtil::toUpperAscii(code); }

// Returns the list of the first entry with this level by reference, without copying it. A second
// entry for the same level would never be reached, so each level should appear once in a table.
template <class Option>
const std::vector<Option>& optionsFor(const SchoolProgram::ByLevel<Option>& byLevel, SchoolStudyLevel level) {
  // Static because the function returns a reference: a local vector would be gone by the time the
  // caller reads it. Each Option type gets its own empty list.
  static const std::vector<Option> kNone;
  for (const auto& [entryLevel, options] : byLevel) {
    if (entryLevel == level) return options;
  }
  return kNone;
}

}  // namespace

// Treats a missing code and an unknown one differently: nullopt gives the French programme, "pt"
// the generic one. With "ch", the code becomes "CH" and matches the entry for the French-speaking
// Swiss programme.
const SchoolProgram& SchoolProgram::forCountryCode(std::optional<std::string_view> countryCode) {
  const Programs& all = programs();
  if (!countryCode) return all.french;
  // The keys in byCountry are upper case and compared exactly, so without this step "fr" would
  // fall through to the generic programme.
  const std::string code = upper(*countryCode);
  for (const auto& [key, program] : all.byCountry) {
    if (key == code) return *program;
  }
  return all.generic;
}

// Null means that the country has no regions to choose from, which also covers a missing code. The
// region table is built only once "CH" or "BE" is first asked for.
const SchoolRegionGroup* SchoolProgram::regionGroupForCountryCode(std::optional<std::string_view> countryCode) {
  if (!countryCode) return nullptr;
  const std::string code = upper(*countryCode);
  if (code == "CH") return &regions().swiss;
  if (code == "BE") return &regions().belgian;
  return nullptr;
}

// Searches only the group of the given country, so the pair must fit together: ("be", "BE-VLG") is
// found, while ("BE", "CH-BE") gives null although that canton exists. The country may be in any
// case, the region code may not.
const SchoolRegion* SchoolProgram::regionByCode(std::optional<std::string_view> countryCode,
                                                std::optional<std::string_view> regionCode) {
  if (!regionCode) return nullptr;
  const SchoolRegionGroup* group = regionGroupForCountryCode(countryCode);
  if (group == nullptr) return nullptr;
  // Bound by reference on purpose: the address returned below must be that of the stored region,
  // not of a loop copy that dies with the iteration.
  for (const auto& region : group->regions) {
    if (region.code == *regionCode) return &region;
  }
  return nullptr;
}

// A region that does not fit falls back without an error. ("CH", "CH-TI") gives the
// Italian-speaking programme, ("CH", "CH-XX") the French-speaking Swiss one, and (nullopt,
// "CH-TI") the French one, since no country means no group to search.
const SchoolProgram& SchoolProgram::resolve(std::optional<std::string_view> countryCode,
                                            std::optional<std::string_view> regionCode) {
  // The pointer can be dereferenced without a test because the constructor of Regions sets program
  // to a real address in each entry.
  if (const SchoolRegion* region = regionByCode(countryCode, regionCode)) return *region->program;
  return forCountryCode(countryCode);
}

// The null test must come first, as countries without a group yield null. With the present tables
// the result is true for "CH" and "BE" in any case.
bool SchoolProgram::hasRegions(std::optional<std::string_view> countryCode) {
  const SchoolRegionGroup* group = regionGroupForCountryCode(countryCode);
  return group != nullptr && !group->regions.empty();
}

const std::vector<SchoolClassOption>& SchoolProgram::classesFor(SchoolStudyLevel level) const {
  return optionsFor(_classesByLevel, level);
}

const std::vector<CursusOption>& SchoolProgram::cursusFor(SchoolStudyLevel level) const {
  return optionsFor(_cursusByLevel, level);
}

// The four levels that levels() puts into a programme are found in each one built here. Callers
// still need a null check for a value outside that list.
const StudyLevelOption* SchoolProgram::studyLevelOption(SchoolStudyLevel level) const {
  for (const auto& option : _levels) {
    if (option.level == level) return &option;
  }
  return nullptr;
}

// Ignores the level, so it suits a stored id whose level is not known. On the US programme
// "us_grade_9" is found under secondary2; on the French one the same id gives null.
const SchoolClassOption* SchoolProgram::classOption(std::optional<std::string_view> id) const {
  if (!id) return nullptr;
  for (const auto& [level, options] : _classesByLevel) {
    for (const auto& option : options) {
      if (option.id == *id) return &option;
    }
  }
  return nullptr;
}

// Searches the tracks of the programme without regard to the level. It returns null for programmes
// without tracks, such as the German one, even when a cursus is given.
const CursusOption* SchoolProgram::cursusOption(std::optional<SchoolCursus> cursus) const {
  if (!cursus) return nullptr;
  for (const auto& [level, options] : _cursusByLevel) {
    for (const auto& option : options) {
      if (option.cursus == *cursus) return &option;
    }
  }
  return nullptr;
}

// Stricter than classOption, since the id must belong to the given level. In the French programme,
// "terminale" with secondary1 gives null, though classOption finds it. This tells whether a stored
// class still fits after the level has changed.
const SchoolClassOption* SchoolProgram::classOptionFor(std::optional<SchoolStudyLevel> level,
                                                       std::optional<std::string_view> id) const {
  if (!level || !id) return nullptr;
  // classesFor returns a reference to the stored list, so the address of an option stays valid
  // after the loop ends.
  for (const auto& option : classesFor(*level)) {
    if (option.id == *id) return &option;
  }
  return nullptr;
}

// Finds a track only at the given level. As tracks are filed under secondary2, general with
// student gives null, whereas cursusOption finds general in a programme that has tracks.
const CursusOption* SchoolProgram::cursusOptionFor(std::optional<SchoolStudyLevel> level,
                                                   std::optional<SchoolCursus> cursus) const {
  if (!level || !cursus) return nullptr;
  for (const auto& option : cursusFor(*level)) {
    if (option.cursus == *cursus) return &option;
  }
  return nullptr;
}

}  // namespace quorvel
