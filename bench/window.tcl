# wish window.tcl ?ICON?
# The program's main window rebuilt in plain Tcl/Tk, widget for widget (see
# src/window/layout.cpp): the yardstick for start-up time and idle memory.
# ICON, when given, is loaded as the window icon, as the program loads its own.

proc font_of {size bold} {
  if {$bold} { return [list TkDefaultFont $size bold] }
  return [list TkDefaultFont $size]
}

proc popup_on {widget menu} {
  foreach button {<Button-3> <Button-2>} {
    bind $widget $button [list apply {{menu x y} {
      tk_popup $menu $x $y
      grab release $menu
    }} $menu %X %Y]
  }
}

proc edit_menu {widget select_all} {
  set menu $widget.ctx_menu
  menu $menu -tearoff 0
  foreach {label event} {Cut <<Cut>> Copy <<Copy>> Paste <<Paste>>} {
    $menu add command -label $label -command [list event generate $widget $event]
  }
  $menu add separator
  $menu add command -label "Select All" -command $select_all
  popup_on $widget $menu
}

proc list_menu {listbox} {
  set menu $listbox.ctx_menu
  menu $menu -tearoff 0
  $menu add command -label "Copy Selected" -command [list apply {{lb} {
    set sel [$lb curselection]
    if {$sel eq ""} return
    clipboard clear -displayof $lb
    clipboard append -displayof $lb -- [$lb get [lindex $sel 0]]
  }} $listbox]
  $menu add command -label "Copy All" -command [list apply {{lb} {
    clipboard clear -displayof $lb
    clipboard append -displayof $lb -- [join [$lb get 0 end] \n]
  }} $listbox]
  popup_on $listbox $menu
}

proc yt_dlp_path {} {
  foreach candidate {/usr/local/bin/yt-dlp_linux /usr/local/bin/yt-dlp /usr/bin/yt-dlp} {
    if {[file isfile $candidate] && [file executable $candidate]} { return $candidate }
  }
  set found [auto_execok yt-dlp]
  if {$found ne ""} { return [lindex $found 0] }
  return /usr/local/bin/yt-dlp_linux
}

set icon [lindex $argv 0]
if {$icon ne "" && [file exists $icon]} {
  wm iconphoto . -default [image create photo -file $icon]
}

wm title . "Brelquin"
wm minsize . 1000 420

frame .title
pack .title -pady {10 4} -fill x
label .title.title_lbl -text "Brelquin for Linux" -font [font_of 16 1] -fg black \
  -anchor center -justify center
pack .title.title_lbl
label .title.subtitle_lbl -font [font_of 10 0] -fg black -anchor center -justify center \
  -text "Lists the formats yt-dlp offers for a video page and downloads the one you choose."
pack .title.subtitle_lbl

label .url_caption -text "URL:"
pack .url_caption -pady {6 0}
entry .url_entry -width 100
pack .url_entry -padx 8 -pady {0 6} -fill x
edit_menu .url_entry {
  .url_entry selection range 0 end
  .url_entry icursor end
}

namespace eval ::brelquin {}
set ::brelquin::site_mode youtube
set ::brelquin::save_dir desktop
frame .options
pack .options -pady {0 8} -fill x
frame .options.mode
pack .options.mode -side left -padx {8 8}
label .options.mode.caption -text "Mode:"
pack .options.mode.caption -side left -padx {0 6}
radiobutton .options.mode.youtube -text "YouTube" -variable ::brelquin::site_mode -value youtube
pack .options.mode.youtube -side left
radiobutton .options.mode.other -text "Other (DailyMotion, Rumble, etc.)" \
  -variable ::brelquin::site_mode -value other
pack .options.mode.other -side left -padx {6 0}
label .options.bar1 -text " | "
pack .options.bar1 -side left
frame .options.save
pack .options.save -side left -padx {8 8}
label .options.save.caption -text "Save to:"
pack .options.save.caption -side left -padx {0 8}
radiobutton .options.save.desktop -text "Desktop" -variable ::brelquin::save_dir \
  -value desktop -command update_footer
pack .options.save.desktop -side left
radiobutton .options.save.videos -text "Videos" -variable ::brelquin::save_dir \
  -value videos -command update_footer
pack .options.save.videos -side left -padx {6 0}
label .options.bar2 -text " | "
pack .options.bar2 -side left
set ::brelquin::force_english 0
checkbutton .options.force_english -text "Force English Audio" \
  -variable ::brelquin::force_english
pack .options.force_english -side left -padx {8 0}

set btn_bold [font create -weight bold]
set dark {-bg #000000 -fg #ffffff -activebackground #333333 -activeforeground #ffffff
  -padx 10 -pady 2}
frame .upper_buttons
pack .upper_buttons -pady {0 6} -anchor w
button .upper_buttons.btn_get -text "Get Formats" -command {} {*}$dark
pack .upper_buttons.btn_get -side left -padx 6

label .formats_caption -text "Available Formats:"
pack .formats_caption -anchor w -padx 8
frame .formats
pack .formats -padx 8 -pady {2 8} -fill both -expand 0
scrollbar .formats.fmt_scroll -orient vertical
pack .formats.fmt_scroll -side right -fill y
listbox .formats.fmt_list -height 10 -selectmode single -activestyle dotbox -exportselection 0
pack .formats.fmt_list -side left -fill both -expand 1
.formats.fmt_list configure -yscrollcommand {.formats.fmt_scroll set}
.formats.fmt_scroll configure -command {.formats.fmt_list yview}
list_menu .formats.fmt_list

frame .lower_buttons
pack .lower_buttons -pady {6 6} -anchor w
button .lower_buttons.btn_download -text "Download Selected" -command {} {*}$dark
button .lower_buttons.btn_reset -text "Reset" -command {} -bg #d0e6ff -fg #0d47a1 \
  -activebackground #c2dbff -activeforeground #0d47a1 -font $btn_bold -padx 10 -pady 2
button .lower_buttons.btn_update -text "Update yt-dlp" -command {} -bg #b2fab4 -fg #000000 \
  -activebackground #9ee69e -activeforeground #000000 -padx 10 -pady 2
foreach button {btn_download btn_reset btn_update} {
  pack .lower_buttons.$button -side left -padx 6
}

label .output_caption -text "Output:"
pack .output_caption -anchor w -padx 8
frame .output
pack .output -padx 8 -pady {2 6} -fill both -expand 1
scrollbar .output.yscroll -orient vertical
pack .output.yscroll -side right -fill y
scrollbar .output.xscroll -orient horizontal
pack .output.xscroll -side bottom -fill x
text .output.log_box -width 130 -height 10 -wrap none
pack .output.log_box -fill both -expand 1
.output.log_box configure -yscrollcommand {.output.yscroll set} \
  -xscrollcommand {.output.xscroll set}
.output.yscroll configure -command {.output.log_box yview}
.output.xscroll configure -command {.output.log_box xview}
edit_menu .output.log_box {.output.log_box tag add sel 1.0 end-1c}

label .status_lbl -text "" -font [font_of 11 1] -fg #1565c0 -anchor w -justify left
pack .status_lbl -fill x -padx 8 -pady {2 6}
frame .footer
pack .footer -side bottom -fill x -padx 8 -pady {0 8}
label .footer.footer_lbl -text "" -font [font_of 10 0] -fg gray -anchor w -justify left
pack .footer.footer_lbl -fill x
label .footer.footer_version -text "Version/Compatibility: Linux Mint 21/22" \
  -font [font_of 10 0] -fg #555555 -anchor w -justify left
pack .footer.footer_version -fill x

set yt_dlp [yt_dlp_path]
proc update_footer {} {
  set folder [expr {$::brelquin::save_dir eq "desktop" ? "$::env(HOME)/Desktop" : "$::env(HOME)/Videos"}]
  catch {file mkdir $folder}
  .footer.footer_lbl configure -text "Using binary: $::yt_dlp\nSaving downloads to: $folder"
}
update_footer
