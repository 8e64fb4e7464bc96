// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Reading a fake camera's configuration file. */
#define _GNU_SOURCE
#include "fakecam_config.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <linux/videodev2.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns key=value text into a struct fc_config. fc_config_load fills in the defaults first, then
// passes each usable line to apply, which overwrites one setting, so a later line for the same key
// wins. The formats value has its own parser, which cuts a copy into tokens and remembers the
// current format, so that later sizes and rates have somewhere to go. Bad lines are reported and
// reading goes on; loading fails if the file cannot be opened or the format table ends up empty.
static const char kDefaultFormats[] = "YUYV:640x480@30;15";

// Works in place: the result points into the caller's buffer, and trailing blanks, including the
// newline fgets keeps, are overwritten with NULs. The casts matter because isspace is undefined
// for negative char values.
static char* trim(char* text) {
    while (isspace((unsigned char)*text)) ++text;
    char* end = text + strlen(text);
    while (end > text && isspace((unsigned char)end[-1])) *--end = '\0';
    return text;
}

/* A whole decimal number in [minimum, maximum]. */
static int parse_number(const char* text, unsigned long minimum, unsigned long maximum,
                        unsigned long* value) {
    // strtoul itself would accept leading blanks and a sign, and would wrap "-1" round to a huge
    // number, so the first character has to be a digit.
    if (!isdigit((unsigned char)*text)) return -1;
    // strtoul reports overflow through errno and leaves it alone on success, so an old error must
    // be cleared first.
    errno = 0;
    char* end;
    unsigned long parsed = strtoul(text, &end, 10);
    // A non-NUL *end means trailing text, so "30fps" is refused. *value is written on success
    // alone.
    if (errno || *end || parsed < minimum || parsed > maximum) return -1;
    *value = parsed;
    return 0;
}

// Counts every problem but writes only the first message. With size 0 nothing is written, so
// complaint may then be NULL. Each format must take exactly one string, which is why a fixed
// message still ends in %s with an empty detail.
static void complain(char* complaint, unsigned size, int* problems, const char* format,
                     const char* detail) {
    if ((*problems)++ == 0 && size) snprintf(complaint, size, format, detail);
}

// Accepts 1 to 1000 frames per second. On a bad number or a full table the size keeps the rates it
// had. Duplicates are not filtered, and the order of the calls becomes the order of the list.
static int add_rate(struct fc_size* size, const char* text) {
    unsigned long rate;
    if (parse_number(text, 1, 1000, &rate) || size->rate_count == FC_MAX_RATES) return -1;
    size->rates[size->rate_count++] = (uint32_t)rate;
    return 0;
}

/* "WxH" or "WxH@R": a new size of `format`. */
static int add_size(struct fc_format* format, char* text) {
    // The rate is cut off before the 'x' is looked for: "640x480@30" becomes "640x480" and "30",
    // then "640" and "480". The caller's text is modified.
    char* at = strchr(text, '@');
    if (at) *at = '\0';
    char* times = strchr(text, 'x');
    if (!times || format->size_count == FC_MAX_SIZES) return -1;
    *times = '\0';
    unsigned long width, height;
    /* Even widths: YUYV carries pixels in pairs. */
    if (parse_number(text, 2, 8192, &width) || parse_number(times + 1, 1, 8192, &height) ||
        width % 2)
        return -1;
    // The slot after the last size is filled in first and counted at the very end, so a bad rate
    // such as "640x480@0" leaves no half-read size in the format.
    struct fc_size* size = &format->sizes[format->size_count];
    memset(size, 0, sizeof *size);
    size->width = (uint32_t)width;
    size->height = (uint32_t)height;
    if (at && add_rate(size, at + 1)) return -1;
    // A size without a rate gets 30. Bare numbers that follow are added after it, so "640x480;15"
    // lists 30 and then 15.
    if (!at) size->rates[size->rate_count++] = 30;
    format->size_count++;
    return 0;
}

// Returns the format's existing entry if it was named before, so each fourcc occurs once in the
// table. The pointer goes into config->formats and holds until fc_config_parse_formats closes the
// gaps at its end.
static struct fc_format* format_for(struct fc_config* config, const char* name) {
    uint32_t fourcc;
    if (strcmp(name, "YUYV") == 0)
        fourcc = V4L2_PIX_FMT_YUYV;
    else if (strcmp(name, "MJPG") == 0)
        fourcc = V4L2_PIX_FMT_MJPEG;
    else
        return NULL;
    for (unsigned i = 0; i < config->format_count; ++i)
        if (config->formats[i].fourcc == fourcc) return &config->formats[i];
    // Two names are accepted and each takes one entry, so the limit of four matters only once more
    // names are added above.
    if (config->format_count == FC_MAX_FORMATS) return NULL;
    struct fc_format* format = &config->formats[config->format_count++];
    memset(format, 0, sizeof *format);
    format->fourcc = fourcc;
    return format;
}

/* Entries are separated by ',' or ';'. "FOURCC:WxH@R" starts a format (or adds a size to one
 * already named), "WxH@R" adds a size to the last format, a bare number adds a rate to the last
 * size: "MJPG:1920x1080@30,YUYV:640x480@30;15" and "MJPG:1920x1080@30;YUYV:640x480@30" both
 * read as expected. */
int fc_config_parse_formats(const char* text, struct fc_config* config, char* complaint,
                            unsigned complaint_size) {
    // strtok_r and the helpers write NULs into the text, so they work on a copy and the caller's
    // string stays intact. At most 511 characters fit; a longer list counts as one problem and
    // leaves no formats.
    char copy[512];
    int problems = 0;
    config->format_count = 0;
    if (strlen(text) >= sizeof copy) {
        complain(complaint, complaint_size, &problems, "the list is too long%s", "");
        return problems;
    }
    strcpy(copy, text);
    // The format that later tokens belong to. An unknown name sets it to NULL, so what follows is
    // refused instead of landing in the previous format: "H264:640x480@30;15" counts two problems.
    struct fc_format* format = NULL;
    char* saved;
    for (char* token = strtok_r(copy, ",;", &saved); token; token = strtok_r(NULL, ",;", &saved)) {
        token = trim(token);
        // strtok_r already skips runs of separators; this catches tokens made of blanks, as after
        // a trailing ", ".
        if (!*token) continue;
        char entry[64];
        // Saved before the token is cut up, so that the complaint can quote it whole, up to 63
        // characters.
        snprintf(entry, sizeof entry, "%s", token);
        char* colon = strchr(token, ':');
        int bad;
        if (colon) {
            *colon = '\0';
            format = format_for(config, trim(token));
            bad = !format || add_size(format, trim(colon + 1));
            if (!format)
                complain(complaint, complaint_size, &problems,
                         "'%s' is not YUYV or MJPG (or too many formats)", entry);
            else if (bad)
                complain(complaint, complaint_size, &problems, "cannot read '%s'", entry);
        } else if (strchr(token, 'x')) {
            bad = !format || add_size(format, token);
            if (bad) complain(complaint, complaint_size, &problems, "cannot read '%s'", entry);
        } else {
            // A bare number needs a size to attach to: in "YUYV:640x480@30;15" the 15 joins
            // 640x480, while a list that starts with "15" is refused.
            struct fc_size* size =
                format && format->size_count ? &format->sizes[format->size_count - 1] : NULL;
            bad = !size || add_rate(size, token);
            if (bad) complain(complaint, complaint_size, &problems, "cannot read rate '%s'", entry);
        }
    }
    /* A format whose every size failed to parse lists nothing. */
    unsigned kept = 0;
    // Closes the gaps in place. kept never passes i, so no entry is overwritten before it has been
    // looked at. set_default_format reads the first size of the first format unchecked and relies
    // on this.
    for (unsigned i = 0; i < config->format_count; ++i)
        if (config->formats[i].size_count) config->formats[kept++] = config->formats[i];
    config->format_count = kept;
    return problems;
}

// Zeroing comes first, so any setting not named below starts at 0. The formats go through the same
// parser as a configured list and give YUYV at 640x480 with 30 and 15 fps.
void fc_config_defaults(struct fc_config* config) {
    memset(config, 0, sizeof *config);
    snprintf(config->card, sizeof config->card, "USB Camera");
    snprintf(config->bus, sizeof config->bus, "usb-0000:00:14.0-1");
    config->intervals = FC_INTERVALS_DISCRETE;
    config->jpeg_quality = 85;
    config->jpeg_subsampling = 422;
    config->corrupt_kind = FC_CORRUPT_ERROR_FLAG | FC_CORRUPT_SHORT;
    // Not 0, which is a valid delay and would plug the camera back in at once.
    config->replug_ms = -1;
    config->power_line = V4L2_CID_POWER_LINE_FREQUENCY_50HZ;
    fc_config_parse_formats(kDefaultFormats, config, NULL, 0);
}

static const struct {
    const char* name;
    unsigned flag;
} kFailures[] = {
    {"busy_sfmt", FC_FAIL_BUSY_SFMT},
    {"busy_open", FC_FAIL_BUSY_OPEN},
    {"streamon_enospc", FC_FAIL_STREAMON_ENOSPC},
    {"eacces_open", FC_FAIL_EACCES_OPEN},
    {"metadata_only", FC_FAIL_METADATA_ONLY},
    {"silent", FC_FAIL_SILENT},
};

/* "a,b": the named failure modes; 0 if one is unknown. */
static int parse_failures(char* text, unsigned* failures) {
    // Collected in a local, so an unknown name returns -1 and leaves the earlier modes untouched:
    // "silent,foo" sets neither. An empty value clears all modes.
    unsigned result = 0;
    char* saved;
    for (char* name = strtok_r(text, ",", &saved); name; name = strtok_r(NULL, ",", &saved)) {
        name = trim(name);
        unsigned i = 0;
        while (i < sizeof kFailures / sizeof kFailures[0] && strcmp(kFailures[i].name, name)) ++i;
        if (i == sizeof kFailures / sizeof kFailures[0]) return -1;
        result |= kFailures[i].flag;
    }
    *failures = result;
    return 0;
}

/* Applies one key; returns a complaint, or NULL. */
static const char* apply(struct fc_config* config, const char* key, char* value, char* complaint,
                         unsigned complaint_size) {
    unsigned long number;
    if (strcmp(key, "card") == 0 || strcmp(key, "bus") == 0) {
        char* field = key[0] == 'c' ? config->card : config->bus;
        // The limit matches the 32-byte card and bus arrays including the NUL, so a name is
        // refused rather than cut.
        if (!*value || strlen(value) >= 32) return "wants 1 to 31 characters";
        snprintf(field, 32, "%s", value);
        return NULL;
    }
    if (strcmp(key, "formats") == 0) {
        // The list replaces the previous formats even when a complaint comes back: entries that
        // could be read stay in config.
        if (fc_config_parse_formats(value, config, complaint, complaint_size)) return complaint;
        return NULL;
    }
    if (strcmp(key, "no_intervals") == 0) {
        if (strcmp(value, "continuous") == 0)
            config->intervals = FC_INTERVALS_CONTINUOUS;
        else if (strcmp(value, "1") == 0)
            config->intervals = FC_INTERVALS_NONE;
        else if (strcmp(value, "0") == 0)
            config->intervals = FC_INTERVALS_DISCRETE;
        else
            return "wants 0, 1 or continuous";
        return NULL;
    }
    // The item -1 stands for a camera without this control; fc_controls_reset tests for it.
    if (strcmp(key, "power_line") == 0) {
        static const struct {
            const char* name;
            int item;
        } kItems[] = {{"none", -1},
                      {"disabled", V4L2_CID_POWER_LINE_FREQUENCY_DISABLED},
                      {"50", V4L2_CID_POWER_LINE_FREQUENCY_50HZ},
                      {"60", V4L2_CID_POWER_LINE_FREQUENCY_60HZ}};
        for (unsigned i = 0; i < sizeof kItems / sizeof kItems[0]; ++i)
            if (strcmp(value, kItems[i].name) == 0) {
                config->power_line = kItems[i].item;
                return NULL;
            }
        return "wants none, disabled, 50 or 60";
    }
    if (strcmp(key, "fail") == 0)
        return parse_failures(value, &config->failures) ? "unknown mode" : NULL;
    if (strcmp(key, "corrupt_kind") == 0) {
        if (strcmp(value, "error_flag") == 0)
            config->corrupt_kind = FC_CORRUPT_ERROR_FLAG;
        else if (strcmp(value, "short") == 0)
            config->corrupt_kind = FC_CORRUPT_SHORT;
        else if (strcmp(value, "both") == 0)
            config->corrupt_kind = FC_CORRUPT_ERROR_FLAG | FC_CORRUPT_SHORT;
        else
            return "wants error_flag, short or both";
        return NULL;
    }
    // Each row gives a key's range and the field it is stored in. is_int must agree with the
    // field's declared type, because the value is written through a cast pointer, and the maximum
    // must fit that type.
    static const struct {
        const char* key;
        unsigned long minimum, maximum;
        size_t offset;
        int is_int;
    } kNumbers[] = {
        {"mjpeg_no_dht", 0, 1, offsetof(struct fc_config, mjpeg_no_dht), 1},
        {"quality", 1, 100, offsetof(struct fc_config, jpeg_quality), 1},
        {"subsampling", 420, 422, offsetof(struct fc_config, jpeg_subsampling), 1},
        {"black_frames", 0, UINT_MAX, offsetof(struct fc_config, black_frames), 0},
        {"ramp_frames", 0, UINT_MAX, offsetof(struct fc_config, ramp_frames), 0},
        {"adjust_frames", 0, UINT_MAX, offsetof(struct fc_config, adjust_frames), 0},
        {"auto_gain", 0, 1, offsetof(struct fc_config, auto_gain), 1},
        {"first_frame_ms", 0, 600000, offsetof(struct fc_config, first_frame_ms), 0},
        {"corrupt_every", 0, UINT_MAX, offsetof(struct fc_config, corrupt_every), 0},
        {"unplug_after", 0, UINT_MAX, offsetof(struct fc_config, unplug_after), 0},
        {"replug_ms", 0, 600000, offsetof(struct fc_config, replug_ms), 1},
    };
    for (unsigned i = 0; i < sizeof kNumbers / sizeof kNumbers[0]; ++i) {
        if (strcmp(key, kNumbers[i].key)) continue;
        if (parse_number(value, kNumbers[i].minimum, kNumbers[i].maximum, &number))
            return "wants a whole number in range";
        // The table can express just a range, so 421 gets through parse_number and is stopped
        // here.
        if (strcmp(key, "subsampling") == 0 && number != 420 && number != 422)
            return "wants 420 or 422";
        char* field = (char*)config + kNumbers[i].offset;
        if (kNumbers[i].is_int)
            *(int*)field = (int)number;
        else
            *(unsigned*)field = (unsigned)number;
        return NULL;
    }
    return "unknown key";
}

int fc_config_load(const char* path, struct fc_config* config) {
    fc_config_defaults(config);
    // The "e" makes the descriptor close-on-exec, so a program started meanwhile does not inherit
    // it.
    FILE* file = fopen(path, "re");
    if (!file) return -1;
    char line[1024];
    unsigned number = 0;
    while (fgets(line, sizeof line, file)) {
        ++number;
        char* text = trim(line);
        // A '#' starts a comment at the beginning of a line; after a value it is part of that
        // value.
        if (!*text || *text == '#') continue;
        char* equals = strchr(text, '=');
        const char* problem = "is not key=value";
        char complaint[160] = "";
        if (equals) {
            *equals = '\0';
            // The split is at the first '=', so a value may contain more of them. Both halves are
            // trimmed, which allows "card = My Camera".
            problem = apply(config, trim(text), trim(equals + 1), complaint, sizeof complaint);
        }
        // The pointer comparison tells a full message from the formats parser, set off by a colon,
        // from a phrase that continues the line, as in "quality wants a whole number in range".
        // Cutting at the '=' has left the key alone in text.
        if (problem)
            fprintf(stderr, "fakecam: %s:%u: %s%s%s (ignored)\n", path, number, text,
                    problem == complaint ? ": " : " ", problem);
    }
    fclose(file);
    // Without a formats line the default format is still there, so this happens when a formats
    // line replaced it with nothing usable. errno is set after fclose, which could change it.
    if (config->format_count == 0) {
        fprintf(stderr, "fakecam: %s: no usable format, the camera cannot open\n", path);
        errno = ENXIO;
        return -1;
    }
    return 0;
}

// The result points into config and lasts as long as config does unchanged. NULL means the format
// is not listed; fc_device_current_format then falls back to the first one.
const struct fc_format* fc_config_format(const struct fc_config* config, uint32_t fourcc) {
    for (unsigned i = 0; i < config->format_count; ++i)
        if (config->formats[i].fourcc == fourcc) return &config->formats[i];
    return NULL;
}
