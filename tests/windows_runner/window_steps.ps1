# The window program installs one printer as an operator would, driven by the end-to-end driver
# (type, select, tick "Set as default printer", install, read the message box, close), then the
# print system is read back: the printer with its LPR port and driver, RawOnly, and the default
# printer. Exits 1 when any row failed.
#
#   window_steps.ps1 -Installer PROGRAM[,...] -Driver PROGRAM[,...] -Model MODEL -Logs DIR [-PrinterHost H]
param(
    # The window program and the driver; locally each with its emulator first.
    [Parameter(Mandatory)] [string[]] $Installer,
    [Parameter(Mandatory)] [string[]] $Driver,
    [Parameter(Mandatory)] [string] $Model,
    [Parameter(Mandatory)] [string] $Logs,
    [string] $PrinterHost = '127.0.0.1'
)
. (Join-Path $PSScriptRoot 'rows.ps1')
. (Join-Path $PSScriptRoot 'print_state.ps1')
$step = 'window'
$name = 'Runner Window'
$title = 'Printer Installer'
$null = New-Item -ItemType Directory -Force -Path $Logs
$transcript = Join-Path $Logs 'window-driver.txt'

# One driver command; its failure ends the step with the driver's reason as a failed row.
function Invoke-Driver([string[]] $Arguments) {
    $result = Invoke-Tool -Command $Driver -Arguments (@('--timeout', '120') + $Arguments) -TimeoutSeconds 180
    Add-Content -LiteralPath $transcript -Encoding utf8 -Value "> $($Arguments -join ' ')`n$($result.Out)$($result.Err)exit $($result.Code)"
    if ($result.Code -ne 0) {
        Add-Row -Logs $Logs -Step $step -Name ($Arguments -join ' ') -Expected 'exit 0' -Actual (Format-Answer $result) -Verdict fail
        throw "the end-to-end driver could not: $($Arguments -join ' ')"
    }
    $result.Out
}

$info = New-Object System.Diagnostics.ProcessStartInfo
$info.FileName = $Installer[0]
foreach ($a in @($Installer | Select-Object -Skip 1)) { $info.ArgumentList.Add($a) }
$info.UseShellExecute = $false
$process = [Diagnostics.Process]::Start($info)
try {
    $null = Invoke-Driver @('wait-status', 'starts-with', 'Ready. Found ')
    $null = Invoke-Driver @('set-text', 'name', $name)
    $null = Invoke-Driver @('set-text', 'ip', $PrinterHost)
    $null = Invoke-Driver @('set-text', 'queue', 'lp1')
    $null = Invoke-Driver @('select', $Model)
    $null = Invoke-Driver @('expect-checked', 'default', 'no')
    $null = Invoke-Driver @('click', 'default')
    $null = Invoke-Driver @('expect-checked', 'default', 'yes')
    $null = Invoke-Driver @('click', 'install')
    $box = Invoke-Driver @('wait-box', $title)
    Add-Row -Logs $Logs -Step $step -Name 'message box' -Actual $box.Trim() -Verdict recorded
    Test-Row -Logs $Logs -Step $step -Name 'the message box says installed' -Expected $true `
        -Actual $box.StartsWith("Printer '$name' installed successfully.")
    $null = Invoke-Driver @('press-ok', $title)
    $null = Invoke-Driver @('click', 'close')
    $null = Invoke-Driver @('wait-gone')
    Test-Row -Logs $Logs -Step $step -Name 'the window program exited by itself' -Expected $true -Actual $process.WaitForExit(60000)
    if ($process.HasExited) { Test-Row -Logs $Logs -Step $step -Name 'its exit code' -Expected 0 -Actual $process.ExitCode }
} catch {
    Add-Row -Logs $Logs -Step $step -Name 'driving the window' -Expected 'done' -Actual "$_" -Verdict fail
} finally {
    if (-not $process.HasExited) { $process.Kill($true); $process.WaitForExit() }
    $process.Dispose()
}
Test-PrinterState -Logs $Logs -Step $step -Name $name -Expected @{
    Exists = $true; Driver = $Model; DriverRegistered = $true; PortHost = $PrinterHost; Protocol = 'LPR'; LprQueue = 'lp1'
    RawOnly = $true; Default = $true }
Test-Row -Logs $Logs -Step $step -Name 'the default printer' -Expected $name -Actual (Get-DefaultPrinterName)
exit $(if ((Get-FailedRowCount $Logs $step) -eq 0) { 0 } else { 1 })
