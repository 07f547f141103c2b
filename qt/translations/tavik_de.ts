<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>accuracy (solid, dots) and speed (dashed)</source>
        <translation>Genauigkeit (durchgezogen, Punkte) und Tempo (gestrichelt)</translation>
    </message>
    <message>
        <source>copied as</source>
        <translation>mitgeschrieben als</translation>
    </message>
    <message>
        <source>Lesson</source>
        <translation>Lektion</translation>
    </message>
    <message>
        <source>Drill</source>
        <translation>Drill</translation>
    </message>
    <message>
        <source>QSO</source>
        <translation>QSO</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
    <message>
        <source>lessons (line), drills (squares), QSO (diamonds), other (crosses), speed (dashed)</source>
        <translation>Lektionen (Linie), Drills (Quadrate), QSO (Rauten), andere (Kreuze), Tempo (gestrichelt)</translation>
    </message>
</context>
<context>
    <name>tavik::CopyArea</name>
    <message>
        <source>Check</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Errors only...</source>
        <translation>Nur Fehler …</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Type what you hear. F5 starts and stops, F6 or Ctrl+Return gives the next line.</source>
        <translation>Schreiben Sie mit, was Sie hören. F5 startet und stoppt, F6 oder Strg+Eingabe gibt die nächste Zeile.</translation>
    </message>
    <message>
        <source>Copied on paper? Type your copy here and press Check, or give only the number of errors.</source>
        <translation>Auf Papier mitgeschrieben? Tippen Sie Ihre Mitschrift hier ein und drücken Sie Prüfen, oder geben Sie nur die Zahl der Fehler an.</translation>
    </message>
    <message>
        <source>The practice has ended: finish your copy of the last text. Enter, Check or a pause of two seconds ends it.</source>
        <translation>Die Übung ist zu Ende: Schreiben Sie den letzten Text zu Ende. Eingabe, Prüfen oder zwei Sekunden Pause beenden ihn.</translation>
    </message>
    <message>
        <source>Your paper copy</source>
        <translation>Ihre Mitschrift vom Papier</translation>
    </message>
    <message>
        <source>Your copy</source>
        <translation>Ihre Mitschrift</translation>
    </message>
</context>
<context>
    <name>tavik::CopyField</name>
    <message>
        <source>Your copy</source>
        <translation>Ihre Mitschrift</translation>
    </message>
</context>
<context>
    <name>tavik::CopyMarks</name>
    <message>
        <source>Marks of your copy</source>
        <translation>Bewertung Ihrer Mitschrift</translation>
    </message>
</context>
<context>
    <name>tavik::HelpWindow</name>
    <message>
        <source>Tavik Help</source>
        <translation>Tavik-Hilfe</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Open in a browser</source>
        <translation>Im Browser öffnen</translation>
    </message>
</context>
<context>
    <name>tavik::MainWindow</name>
    <message>
        <source>This file does not exist. Create it?
%1</source>
        <translation>Diese Datei gibt es nicht. Soll sie angelegt werden?
%1</translation>
    </message>
    <message>
        <source>Cannot create the file %1</source>
        <translation>Die Datei %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Status line</source>
        <translation>Statuszeile</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Output options</source>
        <translation>&amp;Ausgabeoptionen</translation>
    </message>
    <message>
        <source>&amp;Pick letters</source>
        <translation>&amp;Zeichen wählen</translation>
    </message>
    <message>
        <source>&amp;Save configuration</source>
        <translation>Konfiguration &amp;speichern</translation>
    </message>
    <message>
        <source>Save settings on &amp;exit</source>
        <translation>Beim B&amp;eenden speichern</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Mode</source>
        <translation>&amp;Modus</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Larger text</source>
        <translation>Text &amp;größer</translation>
    </message>
    <message>
        <source>&amp;Smaller text</source>
        <translation>Text &amp;kleiner</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Tavik</source>
        <translation>Ü&amp;ber Tavik</translation>
    </message>
    <message>
        <source>Start or stop the practice</source>
        <translation>Übung starten oder beenden</translation>
    </message>
    <message>
        <source>%1 WPM characters, %2 WPM overall</source>
        <translation>Zeichen %1 WpM, gesamt %2 WpM</translation>
    </message>
    <message>
        <source>%1 WPM</source>
        <translation>%1 WpM</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>Koch %1: %2</source>
        <translation>Koch %1: %2</translation>
    </message>
    <message>
        <source>no characters picked</source>
        <translation>keine Zeichen gewählt</translation>
    </message>
    <message>
        <source>1 character: %1</source>
        <translation>1 Zeichen: %1</translation>
    </message>
    <message>
        <source>%1 characters: %2</source>
        <translation>%1 Zeichen: %2</translation>
    </message>
    <message>
        <source>1 text sent</source>
        <translation>1 Text gesendet</translation>
    </message>
    <message>
        <source>%1 texts sent</source>
        <translation>%1 Texte gesendet</translation>
    </message>
    <message>
        <source>%1:%2 left</source>
        <translation>noch %1:%2</translation>
    </message>
    <message>
        <source>time limit %1 min</source>
        <translation>Zeitlimit %1 min</translation>
    </message>
    <message>
        <source>Cannot save the configuration file %1
%2</source>
        <translation>Die Konfigurationsdatei %1 kann nicht gespeichert werden
%2</translation>
    </message>
    <message>
        <source>Configuration saved to %1</source>
        <translation>Konfiguration in %1 gespeichert</translation>
    </message>
    <message>
        <source>Cannot find the help page %1</source>
        <translation>Die Hilfeseite %1 wurde nicht gefunden</translation>
    </message>
    <message>
        <source>The settings have changed since they were last saved.
Save them before closing?</source>
        <translation>Die Einstellungen wurden seit dem letzten Speichern geändert.
Vor dem Schließen speichern?</translation>
    </message>
    <message>
        <source>Cannot save the configuration file %1</source>
        <translation>Die Konfigurationsdatei %1 kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>&amp;Progress</source>
        <translation>&amp;Fortschritt</translation>
    </message>
    <message>
        <source>Next line</source>
        <translation>Nächste Zeile</translation>
    </message>
    <message>
        <source>There is no practice history to show.</source>
        <translation>Es gibt keinen Übungsverlauf, der angezeigt werden könnte.</translation>
    </message>
    <message>
        <source>Your Koch course is kept at %1 characters: %2.
Carry on where you were, or practise freely?</source>
        <translation>Ihr Koch-Kurs ist bei %1 Zeichen aufbewahrt: %2.
Dort weitermachen, wo Sie waren, oder frei üben?</translation>
    </message>
    <message>
        <source>The Koch course starts with two characters, K and M, sent at 20 WPM in groups of five, and checks what you type. It adds the next character when you copy well enough.
Start the Koch course, or practise freely?</source>
        <translation>Der Koch-Kurs beginnt mit zwei Zeichen, K und M, gesendet mit 20 WpM in Fünfergruppen, und prüft, was Sie tippen. Er nimmt das nächste Zeichen dazu, sobald Sie gut genug mitschreiben.
Den Koch-Kurs beginnen oder frei üben?</translation>
    </message>
    <message>
        <source>&amp;Carry on the course</source>
        <translation>Im Kurs &amp;weitermachen</translation>
    </message>
    <message>
        <source>&amp;Start the Koch course</source>
        <translation>Koch-Kurs &amp;beginnen</translation>
    </message>
    <message>
        <source>&amp;Free practice</source>
        <translation>&amp;Frei üben</translation>
    </message>
    <message>
        <source>New in this lesson: %1. Each is sent, shown and named %2 times before the groups.</source>
        <translation>Neu in dieser Lektion: %1. Jedes wird vor den Gruppen %2-mal gesendet, gezeigt und genannt.</translation>
    </message>
    <message>
        <source>Start the &amp;Koch course</source>
        <translation>&amp;Koch-Kurs beginnen</translation>
    </message>
    <message>
        <source>Check a copy against a &amp;key...</source>
        <translation>Mitschrift gegen einen &amp;Schlüssel prüfen...</translation>
    </message>
    <message>
        <source>The answer key of the run</source>
        <translation>Der Lösungsschlüssel des Laufs</translation>
    </message>
    <message>
        <source>Answer keys (*.txt *.csv *.lrc *.vtt *.srt)</source>
        <translation>Lösungsschlüssel (*.txt *.csv *.lrc *.vtt *.srt)</translation>
    </message>
    <message>
        <source>Your copy of the run</source>
        <translation>Ihre Mitschrift des Laufs</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot read %1
%2</source>
        <translation>%1 kann nicht gelesen werden
%2</translation>
    </message>
    <message>
        <source>Cannot check %1
more than 16 MiB: that is no copy of a practice</source>
        <translation>%1 kann nicht geprüft werden
mehr als 16 MiB: das ist keine Mitschrift einer Übung</translation>
    </message>
    <message>
        <source>Cannot check against %1
%2</source>
        <translation>Gegen %1 kann nicht geprüft werden
%2</translation>
    </message>
    <message>
        <source>&amp;Import history...</source>
        <translation>Verlauf &amp;importieren …</translation>
    </message>
    <message>
        <source>Import a practice history</source>
        <translation>Einen Übungsverlauf importieren</translation>
    </message>
    <message>
        <source>Practice histories (*.sqlite);;All files (*)</source>
        <translation>Übungsverläufe (*.sqlite);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The history file is imported: %1 runs added, %2 were here already, and %3 texts added to them.</source>
        <translation>Die Verlaufsdatei ist importiert: %1 Übungen hinzugefügt, %2 waren schon hier, und %3 Texte zu ihnen hinzugefügt.</translation>
    </message>
    <message>
        <source>The history file is imported: %1 runs added, %2 were here already.</source>
        <translation>Die Verlaufsdatei ist importiert: %1 Übungen hinzugefügt, %2 waren schon hier.</translation>
    </message>
    <message>
        <source>This file is not a Tavik practice history. Your history is as it was.</source>
        <translation>Diese Datei ist kein Tavik-Übungsverlauf. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>This practice history is damaged. Your history is as it was.</source>
        <translation>Dieser Übungsverlauf ist beschädigt. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>This practice history was written by a newer Tavik. Your history is as it was.</source>
        <translation>Dieser Übungsverlauf stammt von einem neueren Tavik. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>This file cannot be read. Your history is as it was.</source>
        <translation>Diese Datei kann nicht gelesen werden. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>Your history could not take this file in. It is as it was.</source>
        <translation>Ihr Verlauf konnte diese Datei nicht übernehmen. Er ist, wie er war.</translation>
    </message>
</context>
<context>
    <name>tavik::Messages</name>
    <message>
        <source>This mode not implemented yet.
Setting mode: Random Letter Groups
</source>
        <translation>Diese Betriebsart gibt es noch nicht.
Neue Betriebsart: Buchstabengruppen
</translation>
    </message>
    <message>
        <source>No characters are picked for letter groups.
Choose some with Settings, Pick letters.
</source>
        <translation>Für Buchstabengruppen sind keine Zeichen gewählt.
Wählen Sie welche unter Einstellungen, Zeichen wählen.
</translation>
    </message>
    <message>
        <source>The sound device stopped working.
Practice has been stopped.
</source>
        <translation>Das Audiogerät arbeitet nicht mehr.
Die Übung wurde beendet.
</translation>
    </message>
    <message>
        <source>Error allocating memory!</source>
        <translation>Fehler beim Anfordern von Speicher!</translation>
    </message>
    <message>
        <source>Error opening waveform audio device!</source>
        <translation>Fehler beim Öffnen des Audiogeräts!</translation>
    </message>
    <message>
        <source>File not opened!
</source>
        <translation>Datei nicht geöffnet!
</translation>
    </message>
    <message>
        <source>Text file is too big.
</source>
        <translation>Die Textdatei ist zu groß.
</translation>
    </message>
    <message>
        <source>Problem reading Text File!
</source>
        <translation>Fehler beim Lesen der Textdatei!
</translation>
    </message>
    <message>
        <source>Word-list files (wd_*.TXT)</source>
        <translation>Wort-/Satzdateien (wd_*.TXT)</translation>
    </message>
    <message>
        <source>QSO-list files (qs_*.TXT)</source>
        <translation>QSO-Dateien (qs_*.TXT)</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Could not open Voice File!
</source>
        <translation>Die Sprachdatei konnte nicht geöffnet werden!
</translation>
    </message>
    <message>
        <source>Problem with Voice File!
</source>
        <translation>Die Sprachdatei ist fehlerhaft!
</translation>
    </message>
    <message>
        <source>Problem reading Voice File!
</source>
        <translation>Fehler beim Lesen der Sprachdatei!
</translation>
    </message>
    <message>
        <source>Could not open Wave Output File!
</source>
        <translation>Die WAV-Ausgabedatei konnte nicht geöffnet werden!
</translation>
    </message>
    <message>
        <source>It is %1, not a regular file: it is left alone.</source>
        <translation>Dort befindet sich %1, keine gewöhnliche Datei: sie bleibt unangetastet.</translation>
    </message>
    <message>
        <source>a link that leads nowhere</source>
        <translation>eine Verknüpfung ins Leere</translation>
    </message>
    <message>
        <source>a link to %1</source>
        <translation>eine Verknüpfung (Ziel: %1)</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>eine benannte Pipe (FIFO)</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>etwas anderes</translation>
    </message>
    <message>
        <source>No free Wave Output File name: tavik001.wav to tavik999.wav all exist!
This run is not recorded. Move or delete some recordings in
</source>
        <translation>Kein freier Name für eine WAV-Ausgabedatei: tavik001.wav bis tavik999.wav gibt es alle!
Dieser Durchgang wird nicht aufgenommen. Verschieben oder löschen Sie einige Aufnahmen in
</translation>
    </message>
    <message>
        <source>The recording stopped early: the disk is full or the file could not be written.
</source>
        <translation>Die Aufnahme endete vorzeitig: Der Datenträger ist voll, oder die Datei konnte nicht geschrieben werden.
</translation>
    </message>
    <message>
        <source>The recording is longer than the 4 GiB a Wave Output File holds and could not be rewritten as an RF64 file: players read its first 4 GiB.
</source>
        <translation>Die Aufnahme ist länger als die 4 GiB, die eine WAV-Ausgabedatei fasst, und konnte nicht als RF64-Datei neu geschrieben werden: Abspielprogramme lesen ihre ersten 4 GiB.
</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>The file ended early</source>
        <translation>Die Datei endet vorzeitig</translation>
    </message>
    <message>
        <source>Grid Boundaries must be two letters
  in the range AA to RR

Upper Grid letters must not be less than
the corresponding Lower Grid letters.
</source>
        <translation>Gitterfeld-Grenzen sind je zwei Buchstaben
  im Bereich AA bis RR.

Die oberen Buchstaben dürfen nicht kleiner sein
als die entsprechenden unteren.
</translation>
    </message>
    <message>
        <source>You copy the whole learning order well.</source>
        <translation>Sie schreiben die ganze Lernreihenfolge gut mit.</translation>
    </message>
    <message>
        <source>Keep practising the whole learning order.</source>
        <translation>Üben Sie weiter die ganze Lernreihenfolge.</translation>
    </message>
    <message>
        <source>There is no learning set yet.</source>
        <translation>Es gibt noch keine Lernauswahl.</translation>
    </message>
</context>
<context>
    <name>tavik::PaperErrorsDialog</name>
    <message>
        <source>Errors on paper</source>
        <translation>Fehler auf Papier</translation>
    </message>
    <message>
        <source>How many of the %1 characters sent did you copy wrong or miss?</source>
        <translation>Wie viele der %1 gesendeten Zeichen haben Sie falsch oder gar nicht mitgeschrieben?</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>tavik::PracticeView</name>
    <message>
        <source>Practice text</source>
        <translation>Übungstext</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Sent text</source>
        <translation>Gesendeter Text</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Richtig</translation>
    </message>
    <message>
        <source>Wrong: you typed %1</source>
        <translation>Falsch: Sie tippten %1</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
</context>
<context>
    <name>tavik::ProgressWindow</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Übung</translation>
    </message>
    <message>
        <source>WPM</source>
        <translation>WpM</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Richtig</translation>
    </message>
    <message>
        <source>Accuracy</source>
        <translation>Genauigkeit</translation>
    </message>
    <message>
        <source>%1 (on paper)</source>
        <translation>%1 (auf Papier)</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Übungen</translation>
    </message>
    <message>
        <source>Day (UTC)</source>
        <translation>Tag (UTC)</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Character</source>
        <translation>Zeichen</translation>
    </message>
    <message>
        <source>Of the last</source>
        <translation>Der letzten</translation>
    </message>
    <message>
        <source>Median response</source>
        <translation>Antwortzeit (Median)</translation>
    </message>
    <message>
        <source>Sent ever</source>
        <translation>Insgesamt gesendet</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>Zeichen</translation>
    </message>
    <message>
        <source>Copied as</source>
        <translation>Mitgeschrieben als</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Mal</translation>
    </message>
    <message>
        <source>Confusions</source>
        <translation>Verwechslungen</translation>
    </message>
    <message>
        <source>Export as CSV...</source>
        <translation>Als CSV exportieren …</translation>
    </message>
    <message>
        <source>Export the history</source>
        <translation>Den Verlauf exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Cannot write %1
%2</source>
        <translation>%1 kann nicht geschrieben werden
%2</translation>
    </message>
    <message>
        <source>Box</source>
        <translation>Fach</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Begonnen</translation>
    </message>
    <message>
        <source>runs</source>
        <translation>Läufe</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Most often confused:</source>
        <translation>Am häufigsten verwechselt:</translation>
    </message>
    <message>
        <source>%1 copied as %2: %3 times</source>
        <translation>%1 als %2 mitgeschrieben: %3-mal</translation>
    </message>
    <message>
        <source>No confusions yet.</source>
        <translation>Noch keine Verwechslungen.</translation>
    </message>
    <message>
        <source>The history is exported to %1</source>
        <translation>Der Verlauf ist exportiert nach %1</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
</context>
<context>
    <name>tavik::RunResultDialog</name>
    <message>
        <source>Your copy</source>
        <translation>Ihre Mitschrift</translation>
    </message>
    <message>
        <source>Character</source>
        <translation>Zeichen</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Richtig</translation>
    </message>
    <message>
        <source>Wrong</source>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
    <message>
        <source>Accuracy</source>
        <translation>Genauigkeit</translation>
    </message>
    <message>
        <source>Median response</source>
        <translation>Antwortzeit (Median)</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>Zeichen</translation>
    </message>
    <message>
        <source>Copied as</source>
        <translation>Mitgeschrieben als</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Mal</translation>
    </message>
    <message>
        <source>Confusions</source>
        <translation>Verwechslungen</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>Abschrift</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>gesendet</translation>
    </message>
    <message>
        <source>copied</source>
        <translation>kopiert</translation>
    </message>
    <message>
        <source>marks</source>
        <translation>Bewertung</translation>
    </message>
    <message>
        <source>%1 of %2 characters copied right: accuracy %3, character error rate %4.</source>
        <translation>%1 von %2 Zeichen richtig mitgeschrieben: Genauigkeit %3, Zeichenfehlerrate %4.</translation>
    </message>
    <message>
        <source>%1 wrong, %2 missed, %3 extra.</source>
        <translation>%1 falsch, %2 verpasst, %3 zu viel.</translation>
    </message>
    <message>
        <source>Median response: %1</source>
        <translation>Antwortzeit (Median): %1</translation>
    </message>
    <message>
        <source>Shown</source>
        <translation>Gezeigt</translation>
    </message>
    <message>
        <source>In time</source>
        <translation>Rechtzeitig</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Langsam</translation>
    </message>
    <message>
        <source>Instant recognition</source>
        <translation>Sofort erkennen</translation>
    </message>
    <message>
        <source>Met: %1</source>
        <translation>Erfüllt: %1</translation>
    </message>
    <message>
        <source>Not yet: %1</source>
        <translation>Noch nicht: %1</translation>
    </message>
    <message>
        <source>Add the next character</source>
        <translation>Nächstes Zeichen dazunehmen</translation>
    </message>
    <message>
        <source>The next character is added</source>
        <translation>Das nächste Zeichen ist dazugenommen</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1: heard %2 times; %3 are needed.</source>
        <translation>%1: %2 Mal gehört; %3 sind nötig.</translation>
    </message>
    <message>
        <source>%1: %2 over its last %3; %4 is needed.</source>
        <translation>%1: %2 über seine letzten %3; %4 sind nötig.</translation>
    </message>
    <message>
        <source>%1: %2 over its last %3; the offer holds down to %4.</source>
        <translation>%1: %2 über seine letzten %3; das Angebot gilt bis hinab zu %4.</translation>
    </message>
    <message>
        <source>Every character: %1 or more over its last %2.</source>
        <translation>Jedes Zeichen: %1 oder mehr über seine letzten %2.</translation>
    </message>
    <message>
        <source>Every other character: %1 or more over its last %2.</source>
        <translation>Jedes andere Zeichen: %1 oder mehr über seine letzten %2.</translation>
    </message>
    <message>
        <source>The lesson: %1 over its newest %2 characters.</source>
        <translation>Die Lektion: %1 über ihre letzten %2 Zeichen.</translation>
    </message>
    <message>
        <source>The lesson: %1 over its newest %2 characters; %3 is needed.</source>
        <translation>Die Lektion: %1 über ihre letzten %2 Zeichen; %3 sind nötig.</translation>
    </message>
    <message>
        <source>Ready for the next character, %1.</source>
        <translation>Bereit für das nächste Zeichen, %1.</translation>
    </message>
    <message>
        <source>Stay with these characters for now; %1 comes next once every line below is met.</source>
        <translation>Bleiben Sie vorerst bei diesen Zeichen; %1 kommt als Nächstes, sobald jede Zeile unten erfüllt ist.</translation>
    </message>
</context>
<context>
    <name>tavik::TemplateDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>Mode Select</source>
        <translation>Betriebsart wählen</translation>
    </message>
    <message>
        <source>Random Letter Groups</source>
        <translation>Buchstabengruppen</translation>
    </message>
    <message>
        <source>Random Grids</source>
        <translation>Zufällige Gitterfelder</translation>
    </message>
    <message>
        <source>Rand Word/Phrase File</source>
        <translation>Zufällig aus Wort-/Satzdatei</translation>
    </message>
    <message>
        <source>Random QSO File</source>
        <translation>Zufällig aus QSO-Datei</translation>
    </message>
    <message>
        <source>Random Call Signs</source>
        <translation>Zufällige Rufzeichen</translation>
    </message>
    <message>
        <source>Drill: Weak Characters</source>
        <translation>Drill: schwache Zeichen</translation>
    </message>
    <message>
        <source>Drill: Confused Pairs</source>
        <translation>Drill: verwechselte Paare</translation>
    </message>
    <message>
        <source>Drill: Instant Recognition</source>
        <translation>Drill: sofort erkennen</translation>
    </message>
    <message>
        <source>Speed Ladder (checked copy)</source>
        <translation>Tempoleiter (geprüfte Mitschrift)</translation>
    </message>
    <message>
        <source>Tavik</source>
        <translation>Tavik</translation>
    </message>
    <message>
        <source>Morse code receiving practice</source>
        <translation>Übung im Hören von Morsezeichen</translation>
    </message>
    <message>
        <source>Code Output Configuration</source>
        <translation>Einstellungen der Ausgabe</translation>
    </message>
    <message>
        <source>Speed, WPM</source>
        <translation>Tempo, WpM</translation>
    </message>
    <message>
        <source>Send Speed in Words per Minute</source>
        <translation>Sendetempo in Wörtern pro Minute</translation>
    </message>
    <message>
        <source>Tone Frequency, Hz</source>
        <translation>Tonhöhe, Hz</translation>
    </message>
    <message>
        <source>500</source>
        <translation>500</translation>
    </message>
    <message>
        <source>600</source>
        <translation>600</translation>
    </message>
    <message>
        <source>800</source>
        <translation>800</translation>
    </message>
    <message>
        <source>1000</source>
        <translation>1000</translation>
    </message>
    <message>
        <source>Group Size</source>
        <translation>Gruppengröße</translation>
    </message>
    <message>
        <source>1 Char</source>
        <translation>1 Zeichen</translation>
    </message>
    <message>
        <source>2 Chars</source>
        <translation>2 Zeichen</translation>
    </message>
    <message>
        <source>4 Chars</source>
        <translation>4 Zeichen</translation>
    </message>
    <message>
        <source>5 Chars</source>
        <translation>5 Zeichen</translation>
    </message>
    <message>
        <source>Long Text Display</source>
        <translation>Anzeige langer Texte</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>By Word</source>
        <translation>Wortweise</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
    <message>
        <source>Farnsworth</source>
        <translation>Farnsworth</translation>
    </message>
    <message>
        <source>Voice Cues</source>
        <translation>Ansage</translation>
    </message>
    <message>
        <source>Grid Boundaries</source>
        <translation>Gitterfeld-Grenzen</translation>
    </message>
    <message>
        <source>Lower Major</source>
        <translation>Untere</translation>
    </message>
    <message>
        <source>Upper Major</source>
        <translation>Obere</translation>
    </message>
    <message>
        <source>Time limit (minutes)</source>
        <translation>Zeitlimit (Minuten)</translation>
    </message>
    <message>
        <source>Generate Wave Output Files</source>
        <translation>WAV-Dateien aufnehmen</translation>
    </message>
    <message>
        <source>Sound...</source>
        <translation>Klang...</translation>
    </message>
    <message>
        <source>Sound and Band Conditions</source>
        <translation>Klang und Bandbedingungen</translation>
    </message>
    <message>
        <source>Keying</source>
        <translation>Tastung</translation>
    </message>
    <message>
        <source>&amp;Hard</source>
        <translation>&amp;Hart</translation>
    </message>
    <message>
        <source>&amp;Raised cosine</source>
        <translation>&amp;Kosinus</translation>
    </message>
    <message>
        <source>&amp;Blackman</source>
        <translation>&amp;Blackman</translation>
    </message>
    <message>
        <source>&amp;Edge time, ms (1 to 10)</source>
        <translation>Flanken&amp;zeit, ms (1 bis 10)</translation>
    </message>
    <message>
        <source>Character s&amp;peed, WPM</source>
        <translation>Zeichen&amp;tempo, WpM</translation>
    </message>
    <message>
        <source>(5 to 60, with Farnsworth)</source>
        <translation>(5 bis 60, mit Farnsworth)</translation>
    </message>
    <message>
        <source>High &amp;quality (48 kHz, 16 bits)</source>
        <translation>Hohe &amp;Qualität (48 kHz, 16 Bit)</translation>
    </message>
    <message>
        <source>Tone, Hz</source>
        <translation>Ton, Hz</translation>
    </message>
    <message>
        <source>O&amp;ther</source>
        <translation>An&amp;derer</translation>
    </message>
    <message>
        <source>(&amp;200 to 2000)</source>
        <translation>(&amp;200 bis 2000)</translation>
    </message>
    <message>
        <source>Band conditions</source>
        <translation>Bandbedingungen</translation>
    </message>
    <message>
        <source>&amp;Noise</source>
        <translation>&amp;Rauschen</translation>
    </message>
    <message>
        <source>&amp;Signal to noise, dB (-10 to 40)</source>
        <translation>Si&amp;gnal/Rauschen, dB (-10 bis 40)</translation>
    </message>
    <message>
        <source>Recei&amp;ver bandwidth, Hz (250, 500, 1000 or 2400)</source>
        <translation>Em&amp;pfängerbandbreite, Hz (250, 500, 1000 oder 2400)</translation>
    </message>
    <message>
        <source>Fading:</source>
        <translation>Schwund:</translation>
    </message>
    <message>
        <source>Stea&amp;dy</source>
        <translation>K&amp;ein</translation>
    </message>
    <message>
        <source>Slo&amp;w</source>
        <translation>&amp;Langsam</translation>
    </message>
    <message>
        <source>&amp;Fast</source>
        <translation>Sch&amp;nell</translation>
    </message>
    <message>
        <source>F&amp;lutter</source>
        <translation>&amp;Flattern</translation>
    </message>
    <message>
        <source>Static:</source>
        <translation>Störungen:</translation>
    </message>
    <message>
        <source>Q&amp;uiet</source>
        <translation>R&amp;uhig</translation>
    </message>
    <message>
        <source>L&amp;ight</source>
        <translation>Le&amp;icht</translation>
    </message>
    <message>
        <source>He&amp;avy</source>
        <translation>&amp;Stark</translation>
    </message>
    <message>
        <source>Other stations (0 to &amp;3)</source>
        <translation>Andere Stationen (0 bis &amp;3)</translation>
    </message>
    <message>
        <source>Level control (A&amp;GC)</source>
        <translation>Regelung (AG&amp;C)</translation>
    </message>
    <message>
        <source>Good band</source>
        <translation>Gutes Band</translation>
    </message>
    <message>
        <source>Weak signal</source>
        <translation>Schwaches Signal</translation>
    </message>
    <message>
        <source>Contest pile-up</source>
        <translation>Contest-Pile-up</translation>
    </message>
    <message>
        <source>Summer static</source>
        <translation>Sommerstörungen</translation>
    </message>
    <message>
        <source>Select Codes List</source>
        <translation>Zeichen wählen</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>Buchstaben</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>Ziffern</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Satzzeichen</translation>
    </message>
    <message>
        <source>Procedure</source>
        <translation>Betriebszeichen</translation>
    </message>
    <message>
        <source>Learning Mode</source>
        <translation>Lernmodus</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Select None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>All Alpha</source>
        <translation>Alle A–Z</translation>
    </message>
    <message>
        <source>No Alpha</source>
        <translation>Keine A–Z</translation>
    </message>
    <message>
        <source>All Numeric</source>
        <translation>Alle 0–9</translation>
    </message>
    <message>
        <source>No Numeric</source>
        <translation>Keine 0–9</translation>
    </message>
    <message>
        <source>All Symbols</source>
        <translation>Alle Satzz.</translation>
    </message>
    <message>
        <source>No Symbols</source>
        <translation>Keine Satzz.</translation>
    </message>
    <message>
        <source>All Proc</source>
        <translation>Alle Betr.</translation>
    </message>
    <message>
        <source>No Proc</source>
        <translation>Keine Betr.</translation>
    </message>
    <message>
        <source>Set from learning list</source>
        <translation>Aus der Lernliste</translation>
    </message>
    <message>
        <source>Emphasize newest char</source>
        <translation>Neuestes Zeichen betonen</translation>
    </message>
    <message>
        <source>Select count of characters from recommended learning list (range: 2 - 43)</source>
        <translation>Anzahl der Zeichen aus der empfohlenen Lernliste (Bereich: 2 - 43)</translation>
    </message>
    <message>
        <source>%1 arrows</source>
        <translation>%1 Pfeile</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Auf</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Ab</translation>
    </message>
    <message>
        <source>Check m&amp;y copy</source>
        <translation>Mits&amp;chrift prüfen</translation>
    </message>
</context>
<context>
    <name>tavik::WebPage</name>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>F8 starts and stops (Esc stops), Ctrl+Enter gives the next line or checks the copy.</source>
        <translation>F8 startet und stoppt (Esc stoppt), Strg+Eingabe gibt die nächste Zeile oder prüft die Mitschrift.</translation>
    </message>
    <message>
        <source>Text file</source>
        <translation>Textdatei</translation>
    </message>
    <message>
        <source>Shipped file</source>
        <translation>Mitgelieferte Datei</translation>
    </message>
    <message>
        <source>Your own file</source>
        <translation>Eigene Datei</translation>
    </message>
    <message>
        <source>Export settings</source>
        <translation>Einstellungen exportieren</translation>
    </message>
    <message>
        <source>Import settings</source>
        <translation>Einstellungen importieren</translation>
    </message>
    <message>
        <source>Export history</source>
        <translation>Verlauf exportieren</translation>
    </message>
    <message>
        <source>Import history</source>
        <translation>Verlauf importieren</translation>
    </message>
    <message>
        <source>Download the recording (WAV)</source>
        <translation>Aufnahme herunterladen (WAV)</translation>
    </message>
    <message>
        <source>Recordings are WAV files only.</source>
        <translation>Aufnahmen gibt es nur als WAV-Dateien.</translation>
    </message>
    <message>
        <source>The history file is imported: %1 runs added, %2 were here already.</source>
        <translation>Die Verlaufsdatei ist importiert: %1 Übungen hinzugefügt, %2 waren schon hier.</translation>
    </message>
    <message>
        <source>The history file is imported: %1 runs added, %2 were here already, and %3 texts added to them.</source>
        <translation>Die Verlaufsdatei ist importiert: %1 Übungen hinzugefügt, %2 waren schon hier, und %3 Texte zu ihnen hinzugefügt.</translation>
    </message>
    <message>
        <source>This file is not a Tavik practice history. Your history is as it was.</source>
        <translation>Diese Datei ist kein Tavik-Übungsverlauf. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>This practice history is damaged. Your history is as it was.</source>
        <translation>Dieser Übungsverlauf ist beschädigt. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>This practice history was written by a newer Tavik. Your history is as it was.</source>
        <translation>Dieser Übungsverlauf stammt von einem neueren Tavik. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>This file cannot be read. Your history is as it was.</source>
        <translation>Diese Datei kann nicht gelesen werden. Ihr Verlauf ist, wie er war.</translation>
    </message>
    <message>
        <source>Your history could not take this file in. It is as it was.</source>
        <translation>Ihr Verlauf konnte diese Datei nicht übernehmen. Er ist, wie er war.</translation>
    </message>
    <message>
        <source>Each row a character sent, each column what it was copied as.</source>
        <translation>Jede Zeile ein gesendetes Zeichen, jede Spalte, als was es mitgeschrieben wurde.</translation>
    </message>
    <message>
        <source>Export as CSV</source>
        <translation>Als CSV exportieren</translation>
    </message>
</context>
</TS>
