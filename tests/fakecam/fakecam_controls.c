// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Camera controls. Behaviour follows uvcvideo: controls are enumerated in id order with
 * V4L2_CTRL_FLAG_NEXT_CTRL; a menu lists only the items the camera supports; a manual control
 * whose automatic master is on reads back INACTIVE and refuses a new value with EACCES, unless
 * the same VIDIOC_S_EXT_CTRLS call switches the master to manual. */
#define _GNU_SOURCE
#include "fakecam_controls.h"

#include <errno.h>
#include <linux/videodev2.h>
#include <stdio.h>
#include <string.h>

#include "fakecam_device.h"

// Answers V4L2 control requests from a constant table and a per-device array of current values,
// both indexed by the same position. fc_controls_reset has to fill the array before anything else
// runs. Lookups by id pass through find_offered, which hides the controls this camera lacks.
// Writes check every entry of a call before storing any, so a refused call changes nothing.
// Whether a control is inactive is not stored but worked out from its master's current value.
// Nothing here takes a lock: callers hold the device's.
struct control {
    uint32_t id;
    const char* name;
    uint32_t type;
    // adjust divides by step for integer controls, so it must not be 0 there, and it should divide
    // maximum - minimum evenly, or rounding could pass the maximum.
    int32_t minimum, maximum, step, default_value;
    uint32_t master;         /* 0, or the automatic mode this control depends on */
    int32_t master_manual;   /* the master's value that makes this control active */
    // Bit n stands for item n. Auto Exposure sets bits 1 and 3, so items 0 and 2 are refused
    // although they have names.
    uint32_t menu_mask;      /* the menu items the camera supports */
    const char* const* menu; /* names by index */
};

// The position of a name is its menu item's value. Names of unsupported items keep their place so
// that the later ones still match.
static const char* const kPowerLineMenu[] = {"Disabled", "50 Hz", "60 Hz"};
static const char* const kExposureMenu[] = {"Auto Mode", "Manual Mode", "Shutter Priority Mode",
                                            "Aperture Priority Mode"};

/* In id order, as NEXT_CTRL walks them. */
static const struct control kControls[FC_CONTROL_COUNT] = {
    {V4L2_CID_BRIGHTNESS, "Brightness", V4L2_CTRL_TYPE_INTEGER, -64, 64, 1, 0, 0, 0, 0, NULL},
    {V4L2_CID_CONTRAST, "Contrast", V4L2_CTRL_TYPE_INTEGER, 0, 64, 1, 32, 0, 0, 0, NULL},
    {V4L2_CID_SATURATION, "Saturation", V4L2_CTRL_TYPE_INTEGER, 0, 128, 1, 64, 0, 0, 0, NULL},
    {V4L2_CID_HUE, "Hue", V4L2_CTRL_TYPE_INTEGER, -40, 40, 1, 0, 0, 0, 0, NULL},
    {V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, 0,
     0, 0, NULL},
    {V4L2_CID_AUTOGAIN, "Gain, Automatic", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, 0, 0, 0, NULL},
    {V4L2_CID_GAIN, "Gain", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 32, V4L2_CID_AUTOGAIN, 0, 0, NULL},
    {V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", V4L2_CTRL_TYPE_MENU,
     V4L2_CID_POWER_LINE_FREQUENCY_DISABLED, V4L2_CID_POWER_LINE_FREQUENCY_60HZ, 1,
     V4L2_CID_POWER_LINE_FREQUENCY_50HZ, 0, 0, 0x7, kPowerLineMenu},
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, "White Balance Temperature", V4L2_CTRL_TYPE_INTEGER, 2800,
     6500, 1, 4600, V4L2_CID_AUTO_WHITE_BALANCE, 0, 0, NULL},
    {V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", V4L2_CTRL_TYPE_MENU, V4L2_EXPOSURE_MANUAL,
     V4L2_EXPOSURE_APERTURE_PRIORITY, 1, V4L2_EXPOSURE_APERTURE_PRIORITY, 0, 0,
     1u << V4L2_EXPOSURE_MANUAL | 1u << V4L2_EXPOSURE_APERTURE_PRIORITY, kExposureMenu},
    {V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", V4L2_CTRL_TYPE_INTEGER, 3, 2047, 1, 250,
     V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL, 0, NULL},
    /* The manual value comes before its automatic mode, by id and by name. */
    {V4L2_CID_FOCUS_ABSOLUTE, "Focus, Absolute", V4L2_CTRL_TYPE_INTEGER, 0, 250, 5, 0,
     V4L2_CID_FOCUS_AUTO, 0, 0, NULL},
    {V4L2_CID_FOCUS_AUTO, "Focus, Automatic Continuous", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, 0, 0,
     0, NULL},
};

// The result indexes both kControls and device->controls. It ignores whether the camera offers the
// control; requests from the program go through find_offered first.
static int find(uint32_t id) {
    for (int i = 0; i < FC_CONTROL_COUNT; ++i)
        if (kControls[i].id == id) return i;
    return -1;
}

// Values are set for hidden controls too, so the array is complete whatever the configuration
// offers. A configured power-line item then replaces the table's value.
void fc_controls_reset(struct fc_device* device, const struct fc_config* config) {
    for (unsigned i = 0; i < FC_CONTROL_COUNT; ++i)
        device->controls[i] = kControls[i].default_value;
    device->has_power_line = config->power_line >= 0;
    device->has_gain = config->auto_gain;
    if (device->has_power_line)
        device->controls[find(V4L2_CID_POWER_LINE_FREQUENCY)] = config->power_line;
}

// Gain and its automatic mode appear or vanish together, so gain is never listed without the
// master it depends on.
static int offered(const struct fc_device* device, int index) {
    switch (kControls[index].id) {
        case V4L2_CID_POWER_LINE_FREQUENCY:
            return device->has_power_line;
        case V4L2_CID_AUTOGAIN:
        case V4L2_CID_GAIN:
            return device->has_gain;
        default:
            return 1;
    }
}

/* The index of a control this camera offers, or -1. */
static int find_offered(const struct fc_device* device, uint32_t id) {
    int index = find(id);
    return index >= 0 && offered(device, index) ? index : -1;
}

/* The control a query asks for: the exact id, or with NEXT_CTRL the first one after it. */
static int find_for_query(const struct fc_device* device, uint32_t id) {
    // These flags share the id field with the id itself and have to be masked off before
    // comparing.
    const uint32_t next = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
    if (!(id & next)) return find_offered(device, id);
    // A walk starts with the bare flag, so after is 0 and Brightness comes first; the program then
    // passes each returned id with the flag again. The first greater id is the next control
    // because the table is sorted. On a camera without gain, automatic white balance is followed
    // directly by the power-line frequency.
    uint32_t after = id & ~next;
    for (int i = 0; i < FC_CONTROL_COUNT; ++i)
        if (kControls[i].id > after && offered(device, i)) return i;
    return -1;
}

// Exposure time, for example, is inactive while Auto Exposure holds aperture priority and active
// once it holds manual. Every master named in the table must have a row of its own, or find would
// return -1 and index before the array.
static int is_inactive(const struct fc_device* device, const struct control* control) {
    return control->master && device->controls[find(control->master)] != control->master_manual;
}

void fc_controls_adjust(struct fc_device* device, unsigned long done, unsigned long steps) {
    static const uint32_t kMoved[] = {V4L2_CID_EXPOSURE_ABSOLUTE,
                                      V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_GAIN};
    // No steps means no adjustment, and the division below needs a non-zero divisor.
    if (!steps) return;
    // Once the adjustment is over, the values stay at their defaults.
    if (done > steps) done = steps;
    for (unsigned i = 0; i < sizeof kMoved / sizeof kMoved[0]; ++i) {
        int index = find_offered(device, kMoved[i]);
        // With the automatic mode off, the value is the program's own and must not be moved.
        if (index < 0 || !is_inactive(device, &kControls[index])) continue;
        const struct control* control = &kControls[index];
        // Negative, since the default lies below the maximum, so the sum is done in signed 64-bit
        // numbers; mixing in unsigned long could turn it into a huge positive value. Exposure at 5
        // of 10 steps: 250 - 2047 = -1797, times 5 / 10 gives -898, so the value is 1149.
        int64_t travel = (int64_t)control->default_value - control->maximum;
        device->controls[index] =
            (int32_t)(control->maximum + travel * (int64_t)done / (int64_t)steps);
    }
}

// Worked out afresh for each query, so a control's INACTIVE flag follows its master at once.
static uint32_t flags_of(const struct fc_device* device, int index) {
    uint32_t flags = 0;
    if (is_inactive(device, &kControls[index])) flags |= V4L2_CTRL_FLAG_INACTIVE;
    /* Changing a master changes its dependents' flags. */
    for (int i = 0; i < FC_CONTROL_COUNT; ++i)
        if (kControls[i].master == kControls[index].id) flags |= V4L2_CTRL_FLAG_UPDATE;
    return flags;
}

static int fail(int error) {
    errno = error;
    return -1;
}

static int query(const struct fc_device* device, struct v4l2_queryctrl* out) {
    // The lookup has to come before the memset, which wipes the id asked for. On failure the
    // caller's struct is left as it was.
    int index = find_for_query(device, out->id);
    if (index < 0) return fail(EINVAL);
    const struct control* control = &kControls[index];
    memset(out, 0, sizeof *out);
    out->id = control->id;
    out->type = control->type;
    snprintf((char*)out->name, sizeof out->name, "%s", control->name);
    out->minimum = control->minimum;
    out->maximum = control->maximum;
    out->step = control->step;
    out->default_value = control->default_value;
    out->flags = flags_of(device, index);
    return 0;
}

static int query_ext(const struct fc_device* device, struct v4l2_query_ext_ctrl* out) {
    // Goes through query, so both requests agree on lookup, flags and ranges, and NEXT_CTRL works
    // in the same way.
    struct v4l2_queryctrl basic = {.id = out->id};
    if (query(device, &basic)) return -1;
    memset(out, 0, sizeof *out);
    out->id = basic.id;
    out->type = basic.type;
    memcpy(out->name, basic.name, sizeof out->name);
    out->minimum = basic.minimum;
    out->maximum = basic.maximum;
    out->step = (uint64_t)basic.step;
    out->default_value = basic.default_value;
    out->flags = basic.flags;
    out->elem_size = sizeof(int32_t);
    out->elems = 1;
    return 0;
}

static int query_menu(const struct fc_device* device, struct v4l2_querymenu* out) {
    // Uses the exact id: menu queries have no NEXT_CTRL walk.
    int index = find_offered(device, out->id);
    if (index < 0 || kControls[index].type != V4L2_CTRL_TYPE_MENU) return fail(EINVAL);
    const struct control* control = &kControls[index];
    // The range is tested first because shifting a 32-bit value by 32 or more is undefined. A
    // program that walks from minimum to maximum gets EINVAL for the gaps, such as item 2 of Auto
    // Exposure, and has to carry on past them.
    if (out->index > 31 || !(control->menu_mask & 1u << out->index)) return fail(EINVAL);
    uint32_t item = out->index;
    memset(out->name, 0, sizeof out->name);
    snprintf((char*)out->name, sizeof out->name, "%s", control->menu[item]);
    out->reserved = 0;
    return 0;
}

/* The value a control would take for `value`, or -1 with errno (ERANGE or EINVAL for menus
 * outside the supported items, as uvcvideo). */
static int adjust(const struct control* control, int32_t* value) {
    // Menus refuse bad values, while booleans and integers are corrected without an error.
    switch (control->type) {
        case V4L2_CTRL_TYPE_MENU:
            if (*value < 0 || *value > 31) return fail(ERANGE);
            if (!(control->menu_mask & 1u << *value)) return fail(EINVAL);
            return 0;
        case V4L2_CTRL_TYPE_BOOLEAN:
            *value = *value != 0;
            return 0;
        default: {
            // Clamps, then rounds to the nearest step counted from the minimum. Focus has step 5:
            // 13 gives (13 + 2) / 5 = 3 steps, so 15, while 12 gives 2 steps, so 10. A value of
            // 300 is clamped to 250.
            int64_t clamped = *value;
            if (clamped < control->minimum) clamped = control->minimum;
            if (clamped > control->maximum) clamped = control->maximum;
            int64_t steps = (clamped - control->minimum + control->step / 2) / control->step;
            *value = (int32_t)(control->minimum + steps * control->step);
            return 0;
        }
    }
}

/* Whether a new value may be written: not while the master is automatic, unless the same call
 * sets the master to manual (the last such entry counts). */
static int accessible(const struct fc_device* device, const struct control* control,
                      const struct v4l2_ext_control* batch, unsigned count) {
    if (!control->master) return 0;
    // Searching backwards finds the last entry for the master, and that entry outweighs the
    // current mode. Setting manual exposure and an exposure time in one call works in either
    // order; setting aperture priority together with a time is refused even if the mode is manual
    // now.
    for (unsigned i = count; i-- > 0;)
        if (batch[i].id == control->master)
            return batch[i].value == control->master_manual ? 0 : fail(EACCES);
    return is_inactive(device, control) ? fail(EACCES) : 0;
}

static int ext_controls(struct fc_device* device, unsigned request, struct v4l2_ext_controls* all) {
    int reading = request == VIDIOC_G_EXT_CTRLS;
    int defaults = all->which == V4L2_CTRL_WHICH_DEF_VAL;
    // Defaults can be read but not written, and values belonging to a media request are not
    // supported.
    if (all->which == V4L2_CTRL_WHICH_REQUEST_VAL || (defaults && !reading)) return fail(EINVAL);
    if (all->count && !all->controls) return fail(EFAULT);
    /* Check every entry before changing anything. */
    for (unsigned i = 0; i < all->count; ++i) {
        struct v4l2_ext_control* entry = &all->controls[i];
        int index = find_offered(device, entry->id);
        // Older callers put a control class in which, and every entry must then belong to it: an
        // exposure control in a user-class call gets EINVAL. V4L2_CTRL_WHICH_CUR_VAL gives 0 here
        // and skips that test; the marker for defaults also has high bits set and is excluded by
        // name.
        uint32_t class_of_call = all->which & 0xffff0000u;
        int error = 0;
        if (index < 0)
            error = EINVAL;
        else if (class_of_call && !defaults && V4L2_CTRL_ID2WHICH(entry->id) != class_of_call)
            error = EINVAL;
        else if (!reading) {
            // Adjusted in a copy, so that a call refused at a later entry hands back the caller's
            // values unchanged.
            int32_t value = entry->value;
            if (adjust(&kControls[index], &value) ||
                (request == VIDIOC_S_EXT_CTRLS &&
                 accessible(device, &kControls[index], all->controls, all->count)))
                error = errno;
        }
        if (error) {
            // For S_EXT_CTRLS an index equal to count tells the program that the check failed
            // before anything was written; reading and TRY name the entry at fault.
            all->error_idx = request == VIDIOC_S_EXT_CTRLS ? all->count : i;
            return fail(error);
        }
    }
    // Every entry has passed the checks, so find cannot return -1 and adjust cannot fail here. If
    // an id occurs twice, the later entry wins.
    for (unsigned i = 0; i < all->count; ++i) {
        struct v4l2_ext_control* entry = &all->controls[i];
        int index = find(entry->id);
        if (reading)
            entry->value = defaults ? kControls[index].default_value : device->controls[index];
        else {
            int32_t value = entry->value;
            adjust(&kControls[index], &value);
            // The caller sees the value really taken, 15 for a focus of 13. TRY_EXT_CTRLS ends
            // here without storing it.
            entry->value = value;
            if (request == VIDIOC_S_EXT_CTRLS) device->controls[index] = value;
        }
    }
    return 0;
}

int fc_controls_ioctl(struct fc_device* device, unsigned request, void* argument) {
    switch (request) {
        case VIDIOC_QUERYCTRL:
            return query(device, argument);
        case VIDIOC_QUERY_EXT_CTRL:
            return query_ext(device, argument);
        case VIDIOC_QUERYMENU:
            return query_menu(device, argument);
        case VIDIOC_G_CTRL: {
            struct v4l2_control* control = argument;
            int index = find_offered(device, control->id);
            if (index < 0) return fail(EINVAL);
            // Inactive controls can still be read, which shows the values fc_controls_adjust
            // moves.
            control->value = device->controls[index];
            return 0;
        }
        case VIDIOC_S_CTRL: {
            /* The kernel carries S_CTRL out as a one-entry S_EXT_CTRLS. */
            struct v4l2_control* control = argument;
            // The batch holds this one entry, so a manual value is refused with EACCES until an
            // earlier call has switched its master to manual.
            struct v4l2_ext_control entry = {.id = control->id, .value = control->value};
            struct v4l2_ext_controls all = {
                .which = V4L2_CTRL_WHICH_CUR_VAL, .count = 1, .controls = &entry};
            if (ext_controls(device, VIDIOC_S_EXT_CTRLS, &all)) return -1;
            // Hands back the clamped and rounded value, as the extended call does.
            control->value = entry.value;
            return 0;
        }
        case VIDIOC_G_EXT_CTRLS:
        case VIDIOC_S_EXT_CTRLS:
        case VIDIOC_TRY_EXT_CTRLS:
            return ext_controls(device, request, argument);
        default:
            return fail(ENOTTY);
    }
}
